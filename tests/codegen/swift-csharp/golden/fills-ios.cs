//// General Declarations
var colorSpace = CGColorSpace.CreateDeviceRGB();
var context = UIGraphics.GetCurrentContext();
var userSpaceOffset = context.ConvertPointToUserSpace(new CGPoint(0, 0));

//// Color Declarations
var ink = UIColor.FromRGBA(0.200f, 0.400f, 0.600f, 1.000f);
var paper = UIColor.FromRGBA(1.000f, 0.900f, 0.800f, 1.000f);

//// Gradient Declarations
var skyColors = new CGColor [] {ink.CGColor, paper.CGColor};
var skyLocations = new nfloat [] {0.0f, 1.0f};
var sky = new CGGradient(colorSpace, skyColors, skyLocations);

//// Shadow Declarations
var drop = new NSShadow();
drop.ShadowColor = ink;
drop.ShadowOffset = new CGSize(2.1f, 3.1f);
drop.ShadowBlurRadius = 4.0f;
var glow = new NSShadow();
glow.ShadowColor = paper;
glow.ShadowOffset = new CGSize(-1.1f, -1.1f);
glow.ShadowBlurRadius = 2.0f;

//// Image Declarations
var logo = UIImage.FromFile("logo.png");

//// color Drawing
var colorPath = UIBezierPath.FromRect(new CGRect(10.0f, 10.0f, 40.0f, 30.0f));
ink.SetFill();
colorPath.Fill();


//// gradient0 Drawing
var gradient0Path = UIBezierPath.FromRect(new CGRect(60.0f, 10.0f, 40.0f, 30.0f));
context.SaveState();
gradient0Path.AddClip();
context.DrawLinearGradient(sky, new CGPoint(58.5f, 12.59f), new CGPoint(101.5f, 37.41f), 0);
context.RestoreState();


//// gradient1 Drawing
var gradient1Path = UIBezierPath.FromRect(new CGRect(110.0f, 10.0f, 40.0f, 30.0f));
context.SaveState();
gradient1Path.AddClip();
context.DrawRadialGradient(sky,
    new CGPoint(135.0f, 30.0f), 10.0f,
    new CGPoint(125.0f, 20.0f), 30.0f,
    CGGradientDrawingOptions.DrawsBeforeStartLocation | CGGradientDrawingOptions.DrawsAfterEndLocation);
context.RestoreState();


//// gradient2 Drawing
var gradient2Path = UIBezierPath.FromRect(new CGRect(160.0f, 10.0f, 40.0f, 30.0f));
context.SaveState();
gradient2Path.AddClip();
context.DrawLinearGradient(sky,
    new CGPoint(185.0f, 30.0f),
    new CGPoint(175.0f, 20.0f),
    CGGradientDrawingOptions.DrawsBeforeStartLocation | CGGradientDrawingOptions.DrawsAfterEndLocation);
context.RestoreState();


//// image0 Drawing
var image0Path = UIBezierPath.FromRect(new CGRect(210.0f, 10.0f, 40.0f, 30.0f));
context.SaveState();
image0Path.AddClip();
logo.Draw(new CGRect(210.0f, 15.0f, logo.Size.Width, logo.Size.Height));
context.RestoreState();


//// image1 Drawing
var image1Path = UIBezierPath.FromRect(new CGRect(260.0f, 10.0f, 40.0f, 30.0f));
context.SaveState();
image1Path.AddClip();
context.DrawTiledImage(new CGRect(263.0f, 8.0f, logo.Size.Width, logo.Size.Height), logo.CGImage);
context.RestoreState();


//// image2 Drawing
var image2Path = UIBezierPath.FromRect(new CGRect(10.0f, 50.0f, 40.0f, 30.0f));
context.SaveState();
context.SetPatternPhase(new CGSize(0.0f + userSpaceOffset.X, -5.0f + userSpaceOffset.Y));
UIColor.FromPatternImage(logo).SetFill();
image2Path.Fill();
context.RestoreState();


//// colorShadowed Drawing
var colorShadowedPath = UIBezierPath.FromRect(new CGRect(60.0f, 50.0f, 40.0f, 30.0f));
context.SaveState();
context.SetShadow(drop.ShadowOffset, drop.ShadowBlurRadius, drop.ShadowColor.CGColor);
ink.SetFill();
colorShadowedPath.Fill();
context.RestoreState();



//// gradient0Shadowed Drawing
var gradient0ShadowedPath = UIBezierPath.FromRect(new CGRect(110.0f, 50.0f, 40.0f, 30.0f));
context.SaveState();
context.SetShadow(drop.ShadowOffset, drop.ShadowBlurRadius, drop.ShadowColor.CGColor);
context.BeginTransparencyLayer(null);
gradient0ShadowedPath.AddClip();
context.DrawLinearGradient(sky, new CGPoint(108.5f, 52.59f), new CGPoint(151.5f, 77.41f), 0);
context.EndTransparencyLayer();
context.RestoreState();



//// gradient1Shadowed Drawing
var gradient1ShadowedPath = UIBezierPath.FromRect(new CGRect(160.0f, 50.0f, 40.0f, 30.0f));
context.SaveState();
context.SetShadow(drop.ShadowOffset, drop.ShadowBlurRadius, drop.ShadowColor.CGColor);
context.BeginTransparencyLayer(null);
gradient1ShadowedPath.AddClip();
context.DrawRadialGradient(sky,
    new CGPoint(185.0f, 70.0f), 10.0f,
    new CGPoint(175.0f, 60.0f), 30.0f,
    CGGradientDrawingOptions.DrawsBeforeStartLocation | CGGradientDrawingOptions.DrawsAfterEndLocation);
context.EndTransparencyLayer();
context.RestoreState();



//// gradient2Shadowed Drawing
var gradient2ShadowedPath = UIBezierPath.FromRect(new CGRect(210.0f, 50.0f, 40.0f, 30.0f));
context.SaveState();
context.SetShadow(drop.ShadowOffset, drop.ShadowBlurRadius, drop.ShadowColor.CGColor);
context.BeginTransparencyLayer(null);
gradient2ShadowedPath.AddClip();
context.DrawLinearGradient(sky,
    new CGPoint(235.0f, 70.0f),
    new CGPoint(225.0f, 60.0f),
    CGGradientDrawingOptions.DrawsBeforeStartLocation | CGGradientDrawingOptions.DrawsAfterEndLocation);
context.EndTransparencyLayer();
context.RestoreState();



//// image0Shadowed Drawing
var image0ShadowedPath = UIBezierPath.FromRect(new CGRect(260.0f, 50.0f, 40.0f, 30.0f));
context.SaveState();
context.SetShadow(drop.ShadowOffset, drop.ShadowBlurRadius, drop.ShadowColor.CGColor);
context.BeginTransparencyLayer(null);
context.SaveState();
image0ShadowedPath.AddClip();
logo.Draw(new CGRect(260.0f, 55.0f, logo.Size.Width, logo.Size.Height));
context.RestoreState();
context.EndTransparencyLayer();
context.RestoreState();



//// image1Shadowed Drawing
var image1ShadowedPath = UIBezierPath.FromRect(new CGRect(10.0f, 90.0f, 40.0f, 30.0f));
context.SaveState();
context.SetShadow(drop.ShadowOffset, drop.ShadowBlurRadius, drop.ShadowColor.CGColor);
context.BeginTransparencyLayer(null);
context.SaveState();
image1ShadowedPath.AddClip();
context.DrawTiledImage(new CGRect(13.0f, 88.0f, logo.Size.Width, logo.Size.Height), logo.CGImage);
context.RestoreState();
context.EndTransparencyLayer();
context.RestoreState();



//// image2Shadowed Drawing
var image2ShadowedPath = UIBezierPath.FromRect(new CGRect(60.0f, 90.0f, 40.0f, 30.0f));
context.SaveState();
context.SetShadow(drop.ShadowOffset, drop.ShadowBlurRadius, drop.ShadowColor.CGColor);
context.BeginTransparencyLayer(null);
context.SaveState();
context.SetPatternPhase(new CGSize(0.0f + userSpaceOffset.X, -5.0f + userSpaceOffset.Y));
UIColor.FromPatternImage(logo).SetFill();
image2ShadowedPath.Fill();
context.RestoreState();
context.EndTransparencyLayer();
context.RestoreState();



//// inner Drawing
var innerPath = UIBezierPath.FromRect(new CGRect(110.0f, 90.0f, 40.0f, 30.0f));
paper.SetFill();
innerPath.Fill();

////// inner Inner Shadow
context.SaveState();
context.ClipToRect(innerPath.Bounds);
context.SetShadow(new CGSize(0, 0), 0);
context.SetAlpha(glow.ShadowColor.CGColor.Alpha);
context.BeginTransparencyLayer();
{
    var opaqueShadow = new CGColor(glow.ShadowColor.CGColor, 1.0f);
    context.SetShadow(glow.ShadowOffset, glow.ShadowBlurRadius, opaqueShadow);
    context.SetBlendMode(CGBlendMode.SourceOut);
    context.BeginTransparencyLayer();

    context.SetFillColor(opaqueShadow);
    innerPath.Fill();

    context.EndTransparencyLayer();
}
context.EndTransparencyLayer();
context.RestoreState();



//// dashed Drawing
var dashedPath = UIBezierPath.FromRect(new CGRect(160.0f, 90.0f, 40.0f, 30.0f));
UIColor.Gray.SetFill();
dashedPath.Fill();
context.SaveState();
context.SetShadow(drop.ShadowOffset, drop.ShadowBlurRadius, drop.ShadowColor.CGColor);
ink.SetStroke();
dashedPath.LineWidth = 2.0f;
context.SaveState();
var dashedPattern = new nfloat [] {4.0f, 2.0f};
context.SetLineDash(0.0f, dashedPattern);
dashedPath.Stroke();
context.RestoreState();
context.RestoreState();
