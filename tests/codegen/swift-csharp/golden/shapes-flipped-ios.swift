//// General Declarations
let context = UIGraphicsGetCurrentContext()

//// Color Declarations
let ink = UIColor(red: 0.200, green: 0.400, blue: 0.600, alpha: 1.000)

//// Shadow Declarations
let drop = NSShadow()
drop.shadowColor = ink
drop.shadowOffset = CGSizeMake(2.1, 3.1)
drop.shadowBlurRadius = 4

//// bezier0 Drawing
var bezier0Path = UIBezierPath()
bezier0Path.moveToPoint(CGPointMake(10, 110))
bezier0Path.addLineToPoint(CGPointMake(40, 105))
bezier0Path.addCurveToPoint(CGPointMake(20, 70), controlPoint1: CGPointMake(45, 90), controlPoint2: CGPointMake(30, 80))
bezier0Path.addLineToPoint(CGPointMake(10, 110))
bezier0Path.closePath()
ink.setStroke()
bezier0Path.lineWidth = 1
bezier0Path.stroke()


//// bezier1 Drawing
var bezier1Path = UIBezierPath()
bezier1Path.moveToPoint(CGPointMake(60, 110))
bezier1Path.addLineToPoint(CGPointMake(90, 105))
bezier1Path.addCurveToPoint(CGPointMake(70, 70), controlPoint1: CGPointMake(95, 90), controlPoint2: CGPointMake(80, 80))
bezier1Path.addLineToPoint(CGPointMake(60, 110))
bezier1Path.closePath()
bezier1Path.miterLimit = 4;

bezier1Path.lineCapStyle = kCGLineCapRound;

bezier1Path.lineJoinStyle = kCGLineJoinRound;

bezier1Path.usesEvenOddFillRule = true;

ink.setStroke()
bezier1Path.lineWidth = 1
bezier1Path.stroke()


//// bezier2 Drawing
var bezier2Path = UIBezierPath()
bezier2Path.moveToPoint(CGPointMake(110, 110))
bezier2Path.addLineToPoint(CGPointMake(140, 105))
bezier2Path.addCurveToPoint(CGPointMake(120, 70), controlPoint1: CGPointMake(145, 90), controlPoint2: CGPointMake(130, 80))
bezier2Path.addLineToPoint(CGPointMake(110, 110))
bezier2Path.closePath()
bezier2Path.lineCapStyle = kCGLineCapSquare;

bezier2Path.lineJoinStyle = kCGLineJoinBevel;

ink.setStroke()
bezier2Path.lineWidth = 1
bezier2Path.stroke()


//// polygon Drawing
var polygonPath = UIBezierPath()
polygonPath.moveToPoint(CGPointMake(30, 30))
polygonPath.addLineToPoint(CGPointMake(49.02, 40.36))
polygonPath.addLineToPoint(CGPointMake(41.76, 57.14))
polygonPath.addLineToPoint(CGPointMake(18.24, 57.14))
polygonPath.addLineToPoint(CGPointMake(10.98, 40.36))
polygonPath.closePath()
ink.setFill()
polygonPath.fill()


//// star Drawing
var starPath = UIBezierPath()
starPath.moveToPoint(CGPointMake(75, 30))
starPath.addLineToPoint(CGPointMake(80.29, 37.72))
starPath.addLineToPoint(CGPointMake(89.27, 40.36))
starPath.addLineToPoint(CGPointMake(83.56, 47.78))
starPath.addLineToPoint(CGPointMake(83.82, 57.14))
starPath.addLineToPoint(CGPointMake(75, 54))
starPath.addLineToPoint(CGPointMake(66.18, 57.14))
starPath.addLineToPoint(CGPointMake(66.44, 47.78))
starPath.addLineToPoint(CGPointMake(60.73, 40.36))
starPath.addLineToPoint(CGPointMake(69.71, 37.72))
starPath.closePath()
UIColor.grayColor().setFill()
starPath.fill()
ink.setStroke()
starPath.lineWidth = 1
starPath.stroke()


//// circle Drawing
var circlePath = UIBezierPath(ovalInRect: CGRectMake(10, -20, 30, 30))
ink.setFill()
circlePath.fill()


//// ellipse Drawing
var ellipsePath = UIBezierPath(ovalInRect: CGRectMake(60, -20, 40, 30))
ink.setFill()
ellipsePath.fill()


//// arc Drawing
var arcRect = CGRectMake(110, -20, 40, 30)
var arcPath = UIBezierPath()
arcPath.addArcWithCenter(CGPointMake(0.0, 0.0), radius: arcRect.width / 2, startAngle: -30 * CGFloat(M_PI)/180, endAngle: -200 * CGFloat(M_PI)/180, clockwise: true)

var arcTransform = CGAffineTransformMakeTranslation(CGRectGetMidX(arcRect), CGRectGetMidY(arcRect))
arcTransform = CGAffineTransformScale(arcTransform, 1, arcRect.height / arcRect.width)
arcPath.applyTransform(arcTransform)

ink.setFill()
arcPath.fill()


//// pie Drawing
var pieRect = CGRectMake(160, -20, 30, 30)
var piePath = UIBezierPath()
piePath.addArcWithCenter(CGPointMake(pieRect.midX, pieRect.midY), radius: pieRect.width / 2, startAngle: 45 * CGFloat(M_PI)/180, endAngle: -90 * CGFloat(M_PI)/180, clockwise: true)
piePath.addLineToPoint(CGPointMake(pieRect.midX, pieRect.midY))
piePath.closePath()

CGContextSaveGState(context)
CGContextSetShadowWithColor(context, drop.shadowOffset, drop.shadowBlurRadius, (drop.shadowColor as! UIColor).CGColor)
ink.setFill()
piePath.fill()
CGContextRestoreGState(context)



//// slice Drawing
var sliceRect = CGRectMake(210, -20, 40, 30)
var slicePath = UIBezierPath()
slicePath.addArcWithCenter(CGPointMake(0.0, 0.0), radius: sliceRect.width / 2, startAngle: 0 * CGFloat(M_PI)/180, endAngle: -90 * CGFloat(M_PI)/180, clockwise: true)
slicePath.addLineToPoint(CGPointMake(0.0, 0.0))
slicePath.closePath()

var sliceTransform = CGAffineTransformMakeTranslation(CGRectGetMidX(sliceRect), CGRectGetMidY(sliceRect))
sliceTransform = CGAffineTransformScale(sliceTransform, 1, sliceRect.height / sliceRect.width)
slicePath.applyTransform(sliceTransform)

CGContextSaveGState(context)
CGContextSetShadowWithColor(context, drop.shadowOffset, drop.shadowBlurRadius, (drop.shadowColor as! UIColor).CGColor)
ink.setFill()
slicePath.fill()
CGContextRestoreGState(context)



//// plain Drawing
let plainPath = UIBezierPath(rect: CGRectMake(10, -65, 40, 25))
UIColor.grayColor().setFill()
plainPath.fill()
ink.setStroke()
plainPath.lineWidth = 1
plainPath.stroke()


//// rounded Drawing
let roundedPath = UIBezierPath(roundedRect: CGRectMake(60, -65, 40, 25), cornerRadius: 6)
UIColor.grayColor().setFill()
roundedPath.fill()
ink.setStroke()
roundedPath.lineWidth = 1
roundedPath.stroke()


//// topLeft Drawing
var topLeftPath = UIBezierPath(roundedRect: CGRectMake(110, -65, 40, 25), byRoundingCorners: UIRectCorner.TopLeft, cornerRadii: CGSizeMake(6, 6))
topLeftPath.closePath()
UIColor.grayColor().setFill()
topLeftPath.fill()
ink.setStroke()
topLeftPath.lineWidth = 1
topLeftPath.stroke()


//// diagonal Drawing
var diagonalPath = UIBezierPath(roundedRect: CGRectMake(160, -65, 40, 25), byRoundingCorners: UIRectCorner.TopRight | UIRectCorner.BottomLeft, cornerRadii: CGSizeMake(5, 5))
diagonalPath.closePath()
UIColor.grayColor().setFill()
diagonalPath.fill()
ink.setStroke()
diagonalPath.lineWidth = 1
diagonalPath.stroke()


//// noCorner Drawing
let noCornerPath = UIBezierPath(rect: CGRectMake(210, -65, 40, 25))
UIColor.grayColor().setFill()
noCornerPath.fill()
ink.setStroke()
noCornerPath.lineWidth = 1
noCornerPath.stroke()
