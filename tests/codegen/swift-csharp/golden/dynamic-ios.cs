//// General Declarations
var colorSpace = CGColorSpace.CreateDeviceRGB();
var context = UIGraphics.GetCurrentContext();

//// Color Declarations
var ink = UIColor.FromRGBA(0.200f, 0.400f, 0.600f, 1.000f);
var paper = UIColor.FromRGBA(1.000f, 0.900f, 0.800f, 1.000f);

//// Gradient Declarations
var skyColors = new CGColor [] {ink.CGColor, paper.CGColor};
var skyLocations = new nfloat [] {0.0f, 1.0f};
var sky = new CGGradient(colorSpace, skyColors, skyLocations);

//// Image Declarations
var logo = UIImage.FromFile("logo.png");

//// Variable Declarations
var side = 42.0f;

//// angle0 Drawing
CGRect angle0Rect = new CGRect(10.0f, 10.0f, side, 30.0f);
var angle0Path = UIBezierPath.FromRect(angle0Rect);
context.SaveState();
angle0Path.AddClip();
context.DrawLinearGradient(sky,
    new CGPoint(angle0Rect.GetMinX(), angle0Rect.GetMidY()),
    new CGPoint(angle0Rect.GetMaxX(), angle0Rect.GetMidY()),
    0);
context.RestoreState();


//// angle1 Drawing
CGRect angle1Rect = new CGRect(10.0f, 50.0f, side, 30.0f);
var angle1Path = UIBezierPath.FromRect(angle1Rect);
context.SaveState();
angle1Path.AddClip();
context.DrawLinearGradient(sky,
    new CGPoint(angle1Rect.GetMidX(), angle1Rect.GetMinY()),
    new CGPoint(angle1Rect.GetMidX(), angle1Rect.GetMaxY()),
    0);
context.RestoreState();


//// angle2 Drawing
CGRect angle2Rect = new CGRect(10.0f, 90.0f, side, 30.0f);
var angle2Path = UIBezierPath.FromRect(angle2Rect);
context.SaveState();
angle2Path.AddClip();
context.DrawLinearGradient(sky,
    new CGPoint(angle2Rect.GetMidX(), angle2Rect.GetMaxY()),
    new CGPoint(angle2Rect.GetMidX(), angle2Rect.GetMinY()),
    0);
context.RestoreState();


//// angle3 Drawing
CGRect angle3Rect = new CGRect(10.0f, 130.0f, side, 30.0f);
var angle3Path = UIBezierPath.FromRect(angle3Rect);
context.SaveState();
angle3Path.AddClip();
context.DrawLinearGradient(sky,
    new CGPoint(angle3Rect.GetMaxX(), angle3Rect.GetMidY()),
    new CGPoint(angle3Rect.GetMinX(), angle3Rect.GetMidY()),
    0);
context.RestoreState();


//// angle4 Drawing
var angle4Path = UIBezierPath.FromRect(new CGRect(10.0f, 170.0f, side, 30.0f));
context.SaveState();
angle4Path.AddClip();
var angle4RotatedPath = new UIBezierPath();
angle4RotatedPath.AppendPath(angle4Path);
var angle4Transform = CGAffineTransform.MakeRotation((nfloat)(45.0f*(-NMath.PI/180)));
angle4RotatedPath.ApplyTransform(angle4Transform);
var angle4Bounds = angle4RotatedPath.CGPath.PathBoundingBox;
angle4Transform = CGAffineTransform.CGAffineTransformInvert(angle4Transform);

context.DrawLinearGradient(sky,
    angle4Transform.TransformPoint(new CGPoint(angle4Bounds.GetMinX(), angle4Bounds.GetMidY())),
    angle4Transform.TransformPoint(new CGPoint(angle4Bounds.GetMaxX(), angle4Bounds.GetMidY())),
    0);
context.RestoreState();


//// polygon Drawing
UIBezierPath polygonPath = new UIBezierPath();
polygonPath.MoveTo(new CGPoint(131.0f, 40.0f));
polygonPath.AddLineTo(new CGPoint(150.97f, 29.64f));
polygonPath.AddLineTo(new CGPoint(143.34f, 12.86f));
polygonPath.AddLineTo(new CGPoint(118.66f, 12.86f));
polygonPath.AddLineTo(new CGPoint(111.03f, 29.64f));
polygonPath.ClosePath();
context.SaveState();
polygonPath.AddClip();
CGRect polygonBounds = polygonPath.CGPath.PathBoundingBox;
context.DrawLinearGradient(sky,
    new CGPoint(polygonBounds.GetMidX(), polygonBounds.GetMinY()),
    new CGPoint(polygonBounds.GetMidX(), polygonBounds.GetMaxY()),
    0);
context.RestoreState();


//// tiles5 Drawing
CGRect tiles5Rect = new CGRect(60.0f, 210.0f, side, 30.0f);
var tiles5Path = UIBezierPath.FromRect(tiles5Rect);
context.SaveState();
tiles5Path.AddClip();
context.DrawTiledImage(new CGRect(tiles5Rect.GetMinX(), tiles5Rect.GetMinY(), logo.Size.Width, logo.Size.Height), logo.CGImage);
context.RestoreState();


//// tiles6 Drawing
CGRect tiles6Rect = new CGRect(60.0f, 250.0f, side, 30.0f);
var tiles6Path = UIBezierPath.FromRect(tiles6Rect);
context.SaveState();
tiles6Path.AddClip();
context.DrawTiledImage(new CGRect(tiles6Rect.GetMinX() + 3.0f, tiles6Rect.GetMinY() - 2.0f, logo.Size.Width, logo.Size.Height), logo.CGImage);
context.RestoreState();


//// tiles7 Drawing
CGRect tiles7Rect = new CGRect(60.0f, 290.0f, side, 30.0f);
var tiles7Path = UIBezierPath.FromRect(tiles7Rect);
context.SaveState();
tiles7Path.AddClip();
context.DrawTiledImage(new CGRect(tiles7Rect.GetMinX() - 4.0f, tiles7Rect.GetMinY() + 5.0f, logo.Size.Width, logo.Size.Height), logo.CGImage);
context.RestoreState();
