//// General Declarations
var context = UIGraphics.GetCurrentContext();

//// Color Declarations
var ink = UIColor.FromRGBA(0.200f, 0.400f, 0.600f, 1.000f);

//// Shadow Declarations
var drop = new NSShadow();
drop.ShadowColor = ink;
drop.ShadowOffset = new CGSize(2.1f, 3.1f);
drop.ShadowBlurRadius = 4.0f;
var glow = new NSShadow();
glow.ShadowColor = ink;
glow.ShadowOffset = new CGSize(-1.1f, -1.1f);
glow.ShadowBlurRadius = 2.0f;

//// label00 Drawing
CGRect label00Rect = new CGRect(10.0f, 10.0f, 60.0f, 40.0f);
var label00Path = UIBezierPath.FromRect(label00Rect);
UIColor.Gray.SetFill();
label00Path.Fill();
ink.SetFill();
new NSString("Say \"hi\"\nthere").DrawString(label00Rect, UIFont.FromName("Helvetica", 12.0f), UILineBreakMode.WordWrap, UITextAlignment.Left);


//// label01 Drawing
CGRect label01Rect = new CGRect(80.0f, 10.0f, 60.0f, 40.0f);
var label01Path = UIBezierPath.FromRect(label01Rect);
UIColor.Gray.SetFill();
label01Path.Fill();
ink.SetFill();
var label01Inset = CGRect.Inflate(label01Rect, -4.0f, 0.0f);
new NSString("Say \"hi\"\nthere").DrawString(label01Inset, UIFont.FromName("Helvetica", 12.0f), UILineBreakMode.WordWrap, UITextAlignment.Right);

////// label01 Text Inner Shadow
context.SaveState();
context.ClipToRect(label01Inset);
context.SetShadow(new CGSize(0, 0), 0);
context.SetAlpha(glow.ShadowColor.CGColor.Alpha);
context.BeginTransparencyLayer();
{
    var opaqueShadow = new CGColor(glow.ShadowColor.CGColor, 1.0f);
    context.SetShadow(glow.ShadowOffset, glow.ShadowBlurRadius, opaqueShadow);
    context.SetBlendMode(CGBlendMode.SourceOut);
    context.BeginTransparencyLayer();

    context.SetFillColor(opaqueShadow);

    new NSString("Say \"hi\"\nthere").DrawString(CGRect.Inflate(label01Rect, -4.0f, 0.0f), UIFont.FromName("Helvetica", 12.0f), UILineBreakMode.WordWrap, UITextAlignment.Right);

    context.EndTransparencyLayer();
}
context.EndTransparencyLayer();
context.RestoreState();




//// label02 Drawing
CGRect label02Rect = new CGRect(150.0f, 10.0f, 60.0f, 40.0f);
var label02Path = UIBezierPath.FromRect(label02Rect);
UIColor.Gray.SetFill();
label02Path.Fill();
ink.SetFill();
new NSString("Say \"hi\"\nthere").DrawString(CGRect.Inflate(label02Rect, -4.0f, 2.0f), UIFont.FromName("Helvetica", 12.0f), UILineBreakMode.WordWrap, UITextAlignment.Center);


//// label10 Drawing
CGRect label10Rect = new CGRect(10.0f, 60.0f, 60.0f, 40.0f);
var label10Path = UIBezierPath.FromRect(label10Rect);
UIColor.Gray.SetFill();
label10Path.Fill();
{
    var textContent = "Say \"hi\"\nthere";
    context.SaveState();
    context.SetShadow(drop.ShadowOffset, drop.ShadowBlurRadius, drop.ShadowColor.CGColor);
    ink.SetFill();
    var label10Style = new NSMutableParagraphStyle ();
    label10Style.Alignment = UITextAlignment.Left;

    var label10FontAttributes = new UIStringAttributes () {Font = UIFont.FromName("Helvetica", 12.0f), ForegroundColor = ink, ParagraphStyle = label10Style};
    var label10TextHeight = new NSString(textContent).GetBoundingRect(new CGSize(label10Rect.Width, nfloat.MaxValue), NSStringDrawingOptions.UsesLineFragmentOrigin, label10FontAttributes, null).Height;
    context.SaveState();
    context.ClipToRect(label10Rect);
    new NSString(textContent).DrawString(new CGRect(label10Rect.GetMinX(), label10Rect.GetMinY() + (label10TextHeight - label10Rect.Height) / 2.0f, label10Rect.Width, label10TextHeight), UIFont.FromName("Helvetica", 12.0f), UILineBreakMode.WordWrap, UITextAlignment.Left);
    context.RestoreState();
    context.RestoreState();

}


//// label11 Drawing
CGRect label11Rect = new CGRect(80.0f, 60.0f, 60.0f, 40.0f);
var label11Path = UIBezierPath.FromRect(label11Rect);
UIColor.Gray.SetFill();
label11Path.Fill();
{
    var textContent = "Say \"hi\"\nthere";
    context.SaveState();
    context.SetShadow(drop.ShadowOffset, drop.ShadowBlurRadius, drop.ShadowColor.CGColor);
    ink.SetFill();
    var label11Inset = CGRect.Inflate(label11Rect, -4.0f, 0.0f);
    var label11Style = new NSMutableParagraphStyle ();
    label11Style.Alignment = UITextAlignment.Right;

    var label11FontAttributes = new UIStringAttributes () {Font = UIFont.FromName("Helvetica", 12.0f), ForegroundColor = ink, ParagraphStyle = label11Style};
    var label11TextHeight = new NSString(textContent).GetBoundingRect(new CGSize(label11Inset.Width, nfloat.MaxValue), NSStringDrawingOptions.UsesLineFragmentOrigin, label11FontAttributes, null).Height;
    var label11TextRect = new CGRect(label11Inset.GetMinX(), label11Inset.GetMinY() + (label11TextHeight - label11Inset.Height) / 2.0f, label11Inset.Width, label11TextHeight);
    context.SaveState();
    context.ClipToRect(label11Inset);
    new NSString(textContent).DrawString(label11TextRect, UIFont.FromName("Helvetica", 12.0f), UILineBreakMode.WordWrap, UITextAlignment.Right);
    context.RestoreState();
    
    ////// label11 Text Inner Shadow
    context.SaveState();
    context.ClipToRect(label11Inset);
    context.SetShadow(new CGSize(0, 0), 0);
    context.SetAlpha(glow.ShadowColor.CGColor.Alpha);
    context.BeginTransparencyLayer();
    {
        var opaqueShadow = new CGColor(glow.ShadowColor.CGColor, 1.0f);
        context.SetShadow(glow.ShadowOffset, glow.ShadowBlurRadius, opaqueShadow);
        context.SetBlendMode(CGBlendMode.SourceOut);
        context.BeginTransparencyLayer();

        context.SetFillColor(opaqueShadow);

        new NSString(textContent).DrawString(label11TextRect, UIFont.FromName("Helvetica", 12.0f), UILineBreakMode.WordWrap, UITextAlignment.Right);

        context.EndTransparencyLayer();
    }
    context.EndTransparencyLayer();
    context.RestoreState();


    context.RestoreState();

}


//// label12 Drawing
CGRect label12Rect = new CGRect(150.0f, 60.0f, 60.0f, 40.0f);
var label12Path = UIBezierPath.FromRect(label12Rect);
UIColor.Gray.SetFill();
label12Path.Fill();
{
    var textContent = "Say \"hi\"\nthere";
    context.SaveState();
    context.SetShadow(drop.ShadowOffset, drop.ShadowBlurRadius, drop.ShadowColor.CGColor);
    ink.SetFill();
    var label12Inset = CGRect.Inflate(label12Rect, -4.0f, 2.0f);
    var label12Style = new NSMutableParagraphStyle ();
    label12Style.Alignment = UITextAlignment.Center;

    var label12FontAttributes = new UIStringAttributes () {Font = UIFont.FromName("Helvetica", 12.0f), ForegroundColor = ink, ParagraphStyle = label12Style};
    var label12TextHeight = new NSString(textContent).GetBoundingRect(new CGSize(label12Inset.Width, nfloat.MaxValue), NSStringDrawingOptions.UsesLineFragmentOrigin, label12FontAttributes, null).Height;
    context.SaveState();
    context.ClipToRect(label12Inset);
    new NSString(textContent).DrawString(new CGRect(label12Inset.GetMinX(), label12Inset.GetMinY() + (label12TextHeight - label12Inset.Height) / 2.0f, label12Inset.Width, label12TextHeight), UIFont.FromName("Helvetica", 12.0f), UILineBreakMode.WordWrap, UITextAlignment.Center);
    context.RestoreState();
    context.RestoreState();

}


//// label20 Drawing
CGRect label20Rect = new CGRect(10.0f, 110.0f, 60.0f, 40.0f);
var label20Path = UIBezierPath.FromRect(label20Rect);
UIColor.Gray.SetFill();
label20Path.Fill();
{
    var textContent = "Say \"hi\"\nthere";
    ink.SetFill();
    var label20Style = new NSMutableParagraphStyle ();
    label20Style.Alignment = UITextAlignment.Left;

    var label20FontAttributes = new UIStringAttributes () {Font = UIFont.FromName("Helvetica", 12.0f), ForegroundColor = ink, ParagraphStyle = label20Style};
    var label20TextHeight = new NSString(textContent).GetBoundingRect(new CGSize(label20Rect.Width, nfloat.MaxValue), NSStringDrawingOptions.UsesLineFragmentOrigin, label20FontAttributes, null).Height;
    context.SaveState();
    context.ClipToRect(label20Rect);
    new NSString(textContent).DrawString(new CGRect(label20Rect.GetMinX(), label20Rect.GetMinY() + label20TextHeight - label20Rect.Height, label20Rect.Width, label20TextHeight), UIFont.FromName("Helvetica", 12.0f), UILineBreakMode.WordWrap, UITextAlignment.Left);
    context.RestoreState();
}


//// label21 Drawing
CGRect label21Rect = new CGRect(80.0f, 110.0f, 60.0f, 40.0f);
var label21Path = UIBezierPath.FromRect(label21Rect);
UIColor.Gray.SetFill();
label21Path.Fill();
{
    var textContent = "Say \"hi\"\nthere";
    ink.SetFill();
    var label21Inset = CGRect.Inflate(label21Rect, -4.0f, 0.0f);
    var label21Style = new NSMutableParagraphStyle ();
    label21Style.Alignment = UITextAlignment.Right;

    var label21FontAttributes = new UIStringAttributes () {Font = UIFont.FromName("Helvetica", 12.0f), ForegroundColor = ink, ParagraphStyle = label21Style};
    var label21TextHeight = new NSString(textContent).GetBoundingRect(new CGSize(label21Inset.Width, nfloat.MaxValue), NSStringDrawingOptions.UsesLineFragmentOrigin, label21FontAttributes, null).Height;
    var label21TextRect = new CGRect(label21Inset.GetMinX(), label21Inset.GetMinY() + label21TextHeight - label21Inset.Height, label21Inset.Width, label21TextHeight);
    context.SaveState();
    context.ClipToRect(label21Inset);
    new NSString(textContent).DrawString(label21TextRect, UIFont.FromName("Helvetica", 12.0f), UILineBreakMode.WordWrap, UITextAlignment.Right);
    context.RestoreState();
    
    ////// label21 Text Inner Shadow
    context.SaveState();
    context.ClipToRect(label21Inset);
    context.SetShadow(new CGSize(0, 0), 0);
    context.SetAlpha(glow.ShadowColor.CGColor.Alpha);
    context.BeginTransparencyLayer();
    {
        var opaqueShadow = new CGColor(glow.ShadowColor.CGColor, 1.0f);
        context.SetShadow(glow.ShadowOffset, glow.ShadowBlurRadius, opaqueShadow);
        context.SetBlendMode(CGBlendMode.SourceOut);
        context.BeginTransparencyLayer();

        context.SetFillColor(opaqueShadow);

        new NSString(textContent).DrawString(label21TextRect, UIFont.FromName("Helvetica", 12.0f), UILineBreakMode.WordWrap, UITextAlignment.Right);

        context.EndTransparencyLayer();
    }
    context.EndTransparencyLayer();
    context.RestoreState();


}


//// label22 Drawing
CGRect label22Rect = new CGRect(150.0f, 110.0f, 60.0f, 40.0f);
var label22Path = UIBezierPath.FromRect(label22Rect);
UIColor.Gray.SetFill();
label22Path.Fill();
{
    var textContent = "Say \"hi\"\nthere";
    ink.SetFill();
    var label22Inset = CGRect.Inflate(label22Rect, -4.0f, 2.0f);
    var label22Style = new NSMutableParagraphStyle ();
    label22Style.Alignment = UITextAlignment.Center;

    var label22FontAttributes = new UIStringAttributes () {Font = UIFont.FromName("Helvetica", 12.0f), ForegroundColor = ink, ParagraphStyle = label22Style};
    var label22TextHeight = new NSString(textContent).GetBoundingRect(new CGSize(label22Inset.Width, nfloat.MaxValue), NSStringDrawingOptions.UsesLineFragmentOrigin, label22FontAttributes, null).Height;
    context.SaveState();
    context.ClipToRect(label22Inset);
    new NSString(textContent).DrawString(new CGRect(label22Inset.GetMinX(), label22Inset.GetMinY() + label22TextHeight - label22Inset.Height, label22Inset.Width, label22TextHeight), UIFont.FromName("Helvetica", 12.0f), UILineBreakMode.WordWrap, UITextAlignment.Center);
    context.RestoreState();
}
