//// Color Declarations
let ink = NSColor(calibratedRed: 0.2, green: 0.4, blue: 0.6, alpha: 1)

//// Shadow Declarations
let drop = NSShadow()
drop.shadowColor = ink
drop.shadowOffset = NSMakeSize(2.1, -3.1)
drop.shadowBlurRadius = 4

//// bezier0 Drawing
var bezier0Path = NSBezierPath()
bezier0Path.moveToPoint(NSMakePoint(10, 110))
bezier0Path.lineToPoint(NSMakePoint(40, 105))
bezier0Path.curveToPoint(NSMakePoint(20, 70), controlPoint1: NSMakePoint(45, 90), controlPoint2: NSMakePoint(30, 80))
bezier0Path.lineToPoint(NSMakePoint(10, 110))
bezier0Path.closePath()
ink.setStroke()
bezier0Path.lineWidth = 1
bezier0Path.stroke()


//// bezier1 Drawing
var bezier1Path = NSBezierPath()
bezier1Path.moveToPoint(NSMakePoint(60, 110))
bezier1Path.lineToPoint(NSMakePoint(90, 105))
bezier1Path.curveToPoint(NSMakePoint(70, 70), controlPoint1: NSMakePoint(95, 90), controlPoint2: NSMakePoint(80, 80))
bezier1Path.lineToPoint(NSMakePoint(60, 110))
bezier1Path.closePath()
bezier1Path.miterLimit = 4
bezier1Path.lineCapStyle = NSLineCapStyle.RoundLineCapStyle
bezier1Path.lineJoinStyle = NSLineJoinStyle.RoundLineJoinStyle
bezier1Path.windingRule = NSWindingRule.EvenOddWindingRule
ink.setStroke()
bezier1Path.lineWidth = 1
bezier1Path.stroke()


//// bezier2 Drawing
var bezier2Path = NSBezierPath()
bezier2Path.moveToPoint(NSMakePoint(110, 110))
bezier2Path.lineToPoint(NSMakePoint(140, 105))
bezier2Path.curveToPoint(NSMakePoint(120, 70), controlPoint1: NSMakePoint(145, 90), controlPoint2: NSMakePoint(130, 80))
bezier2Path.lineToPoint(NSMakePoint(110, 110))
bezier2Path.closePath()
bezier2Path.lineCapStyle = NSLineCapStyle.SquareLineCapStyle
bezier2Path.lineJoinStyle = NSLineJoinStyle.BevelLineJoinStyle
ink.setStroke()
bezier2Path.lineWidth = 1
bezier2Path.stroke()


//// polygon Drawing
var polygonPath = NSBezierPath()
polygonPath.moveToPoint(NSMakePoint(30, 30))
polygonPath.lineToPoint(NSMakePoint(49.02, 40.36))
polygonPath.lineToPoint(NSMakePoint(41.76, 57.14))
polygonPath.lineToPoint(NSMakePoint(18.24, 57.14))
polygonPath.lineToPoint(NSMakePoint(10.98, 40.36))
polygonPath.closePath()
ink.setFill()
polygonPath.fill()


//// star Drawing
var starPath = NSBezierPath()
starPath.moveToPoint(NSMakePoint(75, 30))
starPath.lineToPoint(NSMakePoint(80.29, 37.72))
starPath.lineToPoint(NSMakePoint(89.27, 40.36))
starPath.lineToPoint(NSMakePoint(83.56, 47.78))
starPath.lineToPoint(NSMakePoint(83.82, 57.14))
starPath.lineToPoint(NSMakePoint(75, 54))
starPath.lineToPoint(NSMakePoint(66.18, 57.14))
starPath.lineToPoint(NSMakePoint(66.44, 47.78))
starPath.lineToPoint(NSMakePoint(60.73, 40.36))
starPath.lineToPoint(NSMakePoint(69.71, 37.72))
starPath.closePath()
NSColor.grayColor().setFill()
starPath.fill()
ink.setStroke()
starPath.lineWidth = 1
starPath.stroke()


//// circle Drawing
let circlePath = NSBezierPath(ovalInRect: NSMakeRect(10, -20, 30, 30))
ink.setFill()
circlePath.fill()


//// ellipse Drawing
let ellipsePath = NSBezierPath(ovalInRect: NSMakeRect(60, -20, 40, 30))
ink.setFill()
ellipsePath.fill()


//// arc Drawing
let arcRect = NSMakeRect(110, -20, 40, 30)
let arcPath = NSBezierPath()
arcPath.appendBezierPathWithArcWithCenter(NSMakePoint(0, 0), radius: arcRect.width / 2, startAngle: -30, endAngle: -200, clockwise: false)

let arcTransform = NSAffineTransform()
arcTransform.translateXBy(NSMidX(arcRect), yBy: NSMidY(arcRect))
arcTransform.scaleXBy(1, yBy: NSHeight(arcRect) / NSWidth(arcRect))
arcPath.transformUsingAffineTransform(arcTransform)

ink.setFill()
arcPath.fill()


//// pie Drawing
let pieRect = NSMakeRect(160, -20, 30, 30)
let piePath = NSBezierPath()
piePath.appendBezierPathWithArcWithCenter(NSMakePoint(pieRect.midX, pieRect.midY), radius: pieRect.width / 2, startAngle: 45, endAngle: -90, clockwise: false)
piePath.lineToPoint(NSMakePoint(pieRect.midX, pieRect.midY))
piePath.closePath()

NSGraphicsContext.saveGraphicsState()
drop.set()
ink.setFill()
piePath.fill()
NSGraphicsContext.restoreGraphicsState()



//// slice Drawing
let sliceRect = NSMakeRect(210, -20, 40, 30)
let slicePath = NSBezierPath()
slicePath.appendBezierPathWithArcWithCenter(NSMakePoint(0, 0), radius: sliceRect.width / 2, startAngle: 0, endAngle: -90, clockwise: false)
slicePath.lineToPoint(NSMakePoint(0, 0))
slicePath.closePath()

let sliceTransform = NSAffineTransform()
sliceTransform.translateXBy(NSMidX(sliceRect), yBy: NSMidY(sliceRect))
sliceTransform.scaleXBy(1, yBy: NSHeight(sliceRect) / NSWidth(sliceRect))
slicePath.transformUsingAffineTransform(sliceTransform)

NSGraphicsContext.saveGraphicsState()
drop.set()
ink.setFill()
slicePath.fill()
NSGraphicsContext.restoreGraphicsState()



//// plain Drawing
let plainPath = NSBezierPath(rect: NSMakeRect(10, -65, 40, 25))
NSColor.grayColor().setFill()
plainPath.fill()
ink.setStroke()
plainPath.lineWidth = 1
plainPath.stroke()


//// rounded Drawing
let roundedPath = NSBezierPath(roundedRect: NSMakeRect(60, -65, 40, 25), xRadius: 6, yRadius: 6)
NSColor.grayColor().setFill()
roundedPath.fill()
ink.setStroke()
roundedPath.lineWidth = 1
roundedPath.stroke()


//// topLeft Drawing
let topLeftCornerRadius: CGFloat = 6
let topLeftRect = NSMakeRect(110, -65, 40, 25)
let topLeftInnerRect = NSInsetRect(topLeftRect, topLeftCornerRadius, topLeftCornerRadius)
let topLeftPath = NSBezierPath()
topLeftPath.appendBezierPathWithArcWithCenter(NSMakePoint(NSMinX(topLeftInnerRect), NSMinY(topLeftInnerRect)), radius: topLeftCornerRadius, startAngle: 180, endAngle: 270)
topLeftPath.lineToPoint(NSMakePoint(NSMaxX(topLeftRect), NSMinY(topLeftRect)))
topLeftPath.lineToPoint(NSMakePoint(NSMaxX(topLeftRect), NSMaxY(topLeftRect)))
topLeftPath.lineToPoint(NSMakePoint(NSMinX(topLeftRect), NSMaxY(topLeftRect)))
topLeftPath.closePath()
NSColor.grayColor().setFill()
topLeftPath.fill()
ink.setStroke()
topLeftPath.lineWidth = 1
topLeftPath.stroke()


//// diagonal Drawing
let diagonalCornerRadius: CGFloat = 5
let diagonalRect = NSMakeRect(160, -65, 40, 25)
let diagonalInnerRect = NSInsetRect(diagonalRect, diagonalCornerRadius, diagonalCornerRadius)
let diagonalPath = NSBezierPath()
diagonalPath.moveToPoint(NSMakePoint(NSMinX(diagonalRect), NSMinY(diagonalRect)))
diagonalPath.appendBezierPathWithArcWithCenter(NSMakePoint(NSMaxX(diagonalInnerRect), NSMinY(diagonalInnerRect)), radius: diagonalCornerRadius, startAngle: 270, endAngle: 360)
diagonalPath.lineToPoint(NSMakePoint(NSMaxX(diagonalRect), NSMaxY(diagonalRect)))
diagonalPath.appendBezierPathWithArcWithCenter(NSMakePoint(NSMinX(diagonalInnerRect), NSMaxY(diagonalInnerRect)), radius: diagonalCornerRadius, startAngle: 90, endAngle: 180)
diagonalPath.closePath()
NSColor.grayColor().setFill()
diagonalPath.fill()
ink.setStroke()
diagonalPath.lineWidth = 1
diagonalPath.stroke()


//// noCorner Drawing
let noCornerPath = NSBezierPath(rect: NSMakeRect(210, -65, 40, 25))
NSColor.grayColor().setFill()
noCornerPath.fill()
ink.setStroke()
noCornerPath.lineWidth = 1
noCornerPath.stroke()
