//// Color Declarations
let ink = NSColor(calibratedRed: 0.2, green: 0.4, blue: 0.6, alpha: 1)

//// Shadow Declarations
let drop = NSShadow()
drop.shadowColor = ink
drop.shadowOffset = NSMakeSize(2.1, -3.1)
drop.shadowBlurRadius = 4

//// bezier0 Drawing
var bezier0Path = NSBezierPath()
bezier0Path.moveToPoint(NSMakePoint(10, 10))
bezier0Path.lineToPoint(NSMakePoint(40, 15))
bezier0Path.curveToPoint(NSMakePoint(20, 50), controlPoint1: NSMakePoint(45, 30), controlPoint2: NSMakePoint(30, 40))
bezier0Path.lineToPoint(NSMakePoint(10, 10))
bezier0Path.closePath()
ink.setStroke()
bezier0Path.lineWidth = 1
bezier0Path.stroke()


//// bezier1 Drawing
var bezier1Path = NSBezierPath()
bezier1Path.moveToPoint(NSMakePoint(60, 10))
bezier1Path.lineToPoint(NSMakePoint(90, 15))
bezier1Path.curveToPoint(NSMakePoint(70, 50), controlPoint1: NSMakePoint(95, 30), controlPoint2: NSMakePoint(80, 40))
bezier1Path.lineToPoint(NSMakePoint(60, 10))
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
bezier2Path.moveToPoint(NSMakePoint(110, 10))
bezier2Path.lineToPoint(NSMakePoint(140, 15))
bezier2Path.curveToPoint(NSMakePoint(120, 50), controlPoint1: NSMakePoint(145, 30), controlPoint2: NSMakePoint(130, 40))
bezier2Path.lineToPoint(NSMakePoint(110, 10))
bezier2Path.closePath()
bezier2Path.lineCapStyle = NSLineCapStyle.SquareLineCapStyle
bezier2Path.lineJoinStyle = NSLineJoinStyle.BevelLineJoinStyle
ink.setStroke()
bezier2Path.lineWidth = 1
bezier2Path.stroke()


//// polygon Drawing
var polygonPath = NSBezierPath()
polygonPath.moveToPoint(NSMakePoint(30, 90))
polygonPath.lineToPoint(NSMakePoint(49.02, 79.64))
polygonPath.lineToPoint(NSMakePoint(41.76, 62.86))
polygonPath.lineToPoint(NSMakePoint(18.24, 62.86))
polygonPath.lineToPoint(NSMakePoint(10.98, 79.64))
polygonPath.closePath()
ink.setFill()
polygonPath.fill()


//// star Drawing
var starPath = NSBezierPath()
starPath.moveToPoint(NSMakePoint(75, 90))
starPath.lineToPoint(NSMakePoint(80.29, 82.28))
starPath.lineToPoint(NSMakePoint(89.27, 79.64))
starPath.lineToPoint(NSMakePoint(83.56, 72.22))
starPath.lineToPoint(NSMakePoint(83.82, 62.86))
starPath.lineToPoint(NSMakePoint(75, 66))
starPath.lineToPoint(NSMakePoint(66.18, 62.86))
starPath.lineToPoint(NSMakePoint(66.44, 72.22))
starPath.lineToPoint(NSMakePoint(60.73, 79.64))
starPath.lineToPoint(NSMakePoint(69.71, 82.28))
starPath.closePath()
NSColor.grayColor().setFill()
starPath.fill()
ink.setStroke()
starPath.lineWidth = 1
starPath.stroke()


//// circle Drawing
let circlePath = NSBezierPath(ovalInRect: NSMakeRect(10, 110, 30, 30))
ink.setFill()
circlePath.fill()


//// ellipse Drawing
let ellipsePath = NSBezierPath(ovalInRect: NSMakeRect(60, 110, 40, 30))
ink.setFill()
ellipsePath.fill()


//// arc Drawing
let arcRect = NSMakeRect(110, 110, 40, 30)
let arcPath = NSBezierPath()
arcPath.appendBezierPathWithArcWithCenter(NSMakePoint(0, 0), radius: arcRect.width / 2, startAngle: 30, endAngle: 200, clockwise: true)

let arcTransform = NSAffineTransform()
arcTransform.translateXBy(NSMidX(arcRect), yBy: NSMidY(arcRect))
arcTransform.scaleXBy(1, yBy: NSHeight(arcRect) / NSWidth(arcRect))
arcPath.transformUsingAffineTransform(arcTransform)

ink.setFill()
arcPath.fill()


//// pie Drawing
let pieRect = NSMakeRect(160, 110, 30, 30)
let piePath = NSBezierPath()
piePath.appendBezierPathWithArcWithCenter(NSMakePoint(pieRect.midX, pieRect.midY), radius: pieRect.width / 2, startAngle: -45, endAngle: 90, clockwise: true)
piePath.lineToPoint(NSMakePoint(pieRect.midX, pieRect.midY))
piePath.closePath()

NSGraphicsContext.saveGraphicsState()
drop.set()
ink.setFill()
piePath.fill()
NSGraphicsContext.restoreGraphicsState()



//// slice Drawing
let sliceRect = NSMakeRect(210, 110, 40, 30)
let slicePath = NSBezierPath()
slicePath.appendBezierPathWithArcWithCenter(NSMakePoint(0, 0), radius: sliceRect.width / 2, startAngle: 0, endAngle: 90, clockwise: true)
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
let plainPath = NSBezierPath(rect: NSMakeRect(10, 160, 40, 25))
NSColor.grayColor().setFill()
plainPath.fill()
ink.setStroke()
plainPath.lineWidth = 1
plainPath.stroke()


//// rounded Drawing
let roundedPath = NSBezierPath(roundedRect: NSMakeRect(60, 160, 40, 25), xRadius: 6, yRadius: 6)
NSColor.grayColor().setFill()
roundedPath.fill()
ink.setStroke()
roundedPath.lineWidth = 1
roundedPath.stroke()


//// topLeft Drawing
let topLeftCornerRadius: CGFloat = 6
let topLeftRect = NSMakeRect(110, 160, 40, 25)
let topLeftInnerRect = NSInsetRect(topLeftRect, topLeftCornerRadius, topLeftCornerRadius)
let topLeftPath = NSBezierPath()
topLeftPath.moveToPoint(NSMakePoint(NSMinX(topLeftRect), NSMinY(topLeftRect)))
topLeftPath.lineToPoint(NSMakePoint(NSMaxX(topLeftRect), NSMinY(topLeftRect)))
topLeftPath.lineToPoint(NSMakePoint(NSMaxX(topLeftRect), NSMaxY(topLeftRect)))
topLeftPath.appendBezierPathWithArcWithCenter(NSMakePoint(NSMinX(topLeftInnerRect), NSMaxY(topLeftInnerRect)), radius: topLeftCornerRadius, startAngle: 90, endAngle: 180)
topLeftPath.closePath()
NSColor.grayColor().setFill()
topLeftPath.fill()
ink.setStroke()
topLeftPath.lineWidth = 1
topLeftPath.stroke()


//// diagonal Drawing
let diagonalCornerRadius: CGFloat = 5
let diagonalRect = NSMakeRect(160, 160, 40, 25)
let diagonalInnerRect = NSInsetRect(diagonalRect, diagonalCornerRadius, diagonalCornerRadius)
let diagonalPath = NSBezierPath()
diagonalPath.appendBezierPathWithArcWithCenter(NSMakePoint(NSMinX(diagonalInnerRect), NSMinY(diagonalInnerRect)), radius: diagonalCornerRadius, startAngle: 180, endAngle: 270)
diagonalPath.lineToPoint(NSMakePoint(NSMaxX(diagonalRect), NSMinY(diagonalRect)))
diagonalPath.appendBezierPathWithArcWithCenter(NSMakePoint(NSMaxX(diagonalInnerRect), NSMaxY(diagonalInnerRect)), radius: diagonalCornerRadius, startAngle: 0, endAngle: 90)
diagonalPath.lineToPoint(NSMakePoint(NSMinX(diagonalRect), NSMaxY(diagonalRect)))
diagonalPath.closePath()
NSColor.grayColor().setFill()
diagonalPath.fill()
ink.setStroke()
diagonalPath.lineWidth = 1
diagonalPath.stroke()


//// noCorner Drawing
let noCornerPath = NSBezierPath(rect: NSMakeRect(210, 160, 40, 25))
NSColor.grayColor().setFill()
noCornerPath.fill()
ink.setStroke()
noCornerPath.lineWidth = 1
noCornerPath.stroke()
