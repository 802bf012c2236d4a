//// General Declarations
var context = UIGraphics.GetCurrentContext();

//// Color Declarations
var ink = UIColor.FromRGBA(0.200f, 0.400f, 0.600f, 1.000f);

//// Shadow Declarations
var drop = new NSShadow();
drop.ShadowColor = ink;
drop.ShadowOffset = new CGSize(2.1f, 3.1f);
drop.ShadowBlurRadius = 4.0f;

//// bezier0 Drawing
UIBezierPath bezier0Path = new UIBezierPath();
bezier0Path.MoveTo(new CGPoint(10.0f, 10.0f));
bezier0Path.AddLineTo(new CGPoint(40.0f, 15.0f));
bezier0Path.AddCurveToPoint(new CGPoint(20.0f, 50.0f), new CGPoint(45.0f, 30.0f), new CGPoint(30.0f, 40.0f));
bezier0Path.AddLineTo(new CGPoint(10.0f, 10.0f));
bezier0Path.ClosePath();
ink.SetStroke();
bezier0Path.LineWidth = 1.0f;
bezier0Path.Stroke();


//// bezier1 Drawing
UIBezierPath bezier1Path = new UIBezierPath();
bezier1Path.MoveTo(new CGPoint(60.0f, 10.0f));
bezier1Path.AddLineTo(new CGPoint(90.0f, 15.0f));
bezier1Path.AddCurveToPoint(new CGPoint(70.0f, 50.0f), new CGPoint(95.0f, 30.0f), new CGPoint(80.0f, 40.0f));
bezier1Path.AddLineTo(new CGPoint(60.0f, 10.0f));
bezier1Path.ClosePath();
bezier1Path.MiterLimit = 4.0f;

bezier1Path.LineCapStyle = CGLineCap.Round;

bezier1Path.LineJoinStyle = CGLineJoin.Round;

bezier1Path.UsesEvenOddFillRule = true;

ink.SetStroke();
bezier1Path.LineWidth = 1.0f;
bezier1Path.Stroke();


//// bezier2 Drawing
UIBezierPath bezier2Path = new UIBezierPath();
bezier2Path.MoveTo(new CGPoint(110.0f, 10.0f));
bezier2Path.AddLineTo(new CGPoint(140.0f, 15.0f));
bezier2Path.AddCurveToPoint(new CGPoint(120.0f, 50.0f), new CGPoint(145.0f, 30.0f), new CGPoint(130.0f, 40.0f));
bezier2Path.AddLineTo(new CGPoint(110.0f, 10.0f));
bezier2Path.ClosePath();
bezier2Path.LineCapStyle = CGLineCap.Square;

bezier2Path.LineJoinStyle = CGLineJoin.Bevel;

ink.SetStroke();
bezier2Path.LineWidth = 1.0f;
bezier2Path.Stroke();


//// polygon Drawing
UIBezierPath polygonPath = new UIBezierPath();
polygonPath.MoveTo(new CGPoint(30.0f, 90.0f));
polygonPath.AddLineTo(new CGPoint(49.02f, 79.64f));
polygonPath.AddLineTo(new CGPoint(41.76f, 62.86f));
polygonPath.AddLineTo(new CGPoint(18.24f, 62.86f));
polygonPath.AddLineTo(new CGPoint(10.98f, 79.64f));
polygonPath.ClosePath();
ink.SetFill();
polygonPath.Fill();


//// star Drawing
UIBezierPath starPath = new UIBezierPath();
starPath.MoveTo(new CGPoint(75.0f, 90.0f));
starPath.AddLineTo(new CGPoint(80.29f, 82.28f));
starPath.AddLineTo(new CGPoint(89.27f, 79.64f));
starPath.AddLineTo(new CGPoint(83.56f, 72.22f));
starPath.AddLineTo(new CGPoint(83.82f, 62.86f));
starPath.AddLineTo(new CGPoint(75.0f, 66.0f));
starPath.AddLineTo(new CGPoint(66.18f, 62.86f));
starPath.AddLineTo(new CGPoint(66.44f, 72.22f));
starPath.AddLineTo(new CGPoint(60.73f, 79.64f));
starPath.AddLineTo(new CGPoint(69.71f, 82.28f));
starPath.ClosePath();
UIColor.Gray.SetFill();
starPath.Fill();
ink.SetStroke();
starPath.LineWidth = 1.0f;
starPath.Stroke();


//// circle Drawing
var circlePath = UIBezierPath.FromOval(new CGRect(10.0f, 110.0f, 30.0f, 30.0f));
ink.SetFill();
circlePath.Fill();


//// ellipse Drawing
var ellipsePath = UIBezierPath.FromOval(new CGRect(60.0f, 110.0f, 40.0f, 30.0f));
ink.SetFill();
ellipsePath.Fill();


//// arc Drawing
var arcRect = new CGRect(110.0f, 110.0f, 40.0f, 30.0f);
var arcPath = new UIBezierPath();
arcPath.AddArc(new CGPoint(0.0f, 0.0f), arcRect.Width / 2.0f, (nfloat)(30.0f * NMath.PI/180), (nfloat)(200.0f * NMath.PI/180.0f), false);

var arcTransform = CGAffineTransform.MakeScale(1.0f, arcRect.Height / arcRect.Width);
arcTransform.Translate(arcRect.GetMidX(), arcRect.GetMidY());
arcPath.ApplyTransform(arcTransform);

ink.SetFill();
arcPath.Fill();


//// pie Drawing
var pieRect = new CGRect(160.0f, 110.0f, 30.0f, 30.0f);
var piePath = new UIBezierPath();
piePath.AddArc(new CGPoint(pieRect.GetMidX(), pieRect.GetMidY()), pieRect.Width / 2.0f, (nfloat)(-45.0f * NMath.PI/180), (nfloat)(90.0f * NMath.PI/180.0f), false);
piePath.AddLineTo(new CGPoint(pieRect.GetMidX(), pieRect.GetMidY()));
piePath.ClosePath();

context.SaveState();
context.SetShadow(drop.ShadowOffset, drop.ShadowBlurRadius, drop.ShadowColor.CGColor);
ink.SetFill();
piePath.Fill();
context.RestoreState();



//// slice Drawing
var sliceRect = new CGRect(210.0f, 110.0f, 40.0f, 30.0f);
var slicePath = new UIBezierPath();
slicePath.AddArc(new CGPoint(0.0f, 0.0f), sliceRect.Width / 2.0f, (nfloat)(0.0f * NMath.PI/180), (nfloat)(90.0f * NMath.PI/180.0f), false);
slicePath.AddLineTo(new CGPoint(0.0f, 0.0f));
slicePath.ClosePath();

var sliceTransform = CGAffineTransform.MakeScale(1.0f, sliceRect.Height / sliceRect.Width);
sliceTransform.Translate(sliceRect.GetMidX(), sliceRect.GetMidY());
slicePath.ApplyTransform(sliceTransform);

context.SaveState();
context.SetShadow(drop.ShadowOffset, drop.ShadowBlurRadius, drop.ShadowColor.CGColor);
ink.SetFill();
slicePath.Fill();
context.RestoreState();



//// plain Drawing
var plainPath = UIBezierPath.FromRect(new CGRect(10.0f, 160.0f, 40.0f, 25.0f));
UIColor.Gray.SetFill();
plainPath.Fill();
ink.SetStroke();
plainPath.LineWidth = 1.0f;
plainPath.Stroke();


//// rounded Drawing
var roundedPath = UIBezierPath.FromRoundedRect(new CGRect(60.0f, 160.0f, 40.0f, 25.0f), 6.0f);
UIColor.Gray.SetFill();
roundedPath.Fill();
ink.SetStroke();
roundedPath.LineWidth = 1.0f;
roundedPath.Stroke();


//// topLeft Drawing
var topLeftPath = UIBezierPath.FromRoundedRect(new CGRect(110.0f, 160.0f, 40.0f, 25.0f), UIRectCorner.BottomLeft, new CGSize(6.0f, 6.0f));
topLeftPath.ClosePath();
UIColor.Gray.SetFill();
topLeftPath.Fill();
ink.SetStroke();
topLeftPath.LineWidth = 1.0f;
topLeftPath.Stroke();


//// diagonal Drawing
var diagonalPath = UIBezierPath.FromRoundedRect(new CGRect(160.0f, 160.0f, 40.0f, 25.0f), UIRectCorner.TopLeft | UIRectCorner.BottomRight, new CGSize(5.0f, 5.0f));
diagonalPath.ClosePath();
UIColor.Gray.SetFill();
diagonalPath.Fill();
ink.SetStroke();
diagonalPath.LineWidth = 1.0f;
diagonalPath.Stroke();


//// noCorner Drawing
var noCornerPath = UIBezierPath.FromRect(new CGRect(210.0f, 160.0f, 40.0f, 25.0f));
UIColor.Gray.SetFill();
noCornerPath.Fill();
ink.SetStroke();
noCornerPath.LineWidth = 1.0f;
noCornerPath.Stroke();
