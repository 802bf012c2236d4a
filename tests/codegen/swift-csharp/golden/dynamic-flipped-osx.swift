//// General Declarations
let context = NSGraphicsContext.currentContext()!.CGContext

//// Color Declarations
let ink = NSColor(calibratedRed: 0.2, green: 0.4, blue: 0.6, alpha: 1)
let paper = NSColor(calibratedRed: 1, green: 0.9, blue: 0.8, alpha: 1)

//// Gradient Declarations
let sky = NSGradient(startingColor: ink, endingColor: paper)

//// Image Declarations
let logo = NSImage(named: "logo.png")!

//// Variable Declarations
let side: CGFloat = 42

//// angle0 Drawing
let angle0Path = NSBezierPath(rect: NSMakeRect(10, 80, side, 30))
sky.drawInBezierPath(angle0Path, angle: 0)


//// angle1 Drawing
let angle1Path = NSBezierPath(rect: NSMakeRect(10, 40, side, 30))
sky.drawInBezierPath(angle1Path, angle: -90)


//// angle2 Drawing
let angle2Path = NSBezierPath(rect: NSMakeRect(10, 0, side, 30))
sky.drawInBezierPath(angle2Path, angle: 90)


//// angle3 Drawing
let angle3Path = NSBezierPath(rect: NSMakeRect(10, -40, side, 30))
sky.drawInBezierPath(angle3Path, angle: 180)


//// angle4 Drawing
let angle4Path = NSBezierPath(rect: NSMakeRect(10, -80, side, 30))
sky.drawInBezierPath(angle4Path, angle: -45)


//// polygon Drawing
var polygonPath = NSBezierPath()
polygonPath.moveToPoint(NSMakePoint(131, 80))
polygonPath.lineToPoint(NSMakePoint(150.97, 90.36))
polygonPath.lineToPoint(NSMakePoint(143.34, 107.14))
polygonPath.lineToPoint(NSMakePoint(118.66, 107.14))
polygonPath.lineToPoint(NSMakePoint(111.03, 90.36))
polygonPath.closePath()
sky.drawInBezierPath(polygonPath, angle: -90)


//// tiles5 Drawing
let tiles5Rect = NSMakeRect(60, -120, side, 30)
let tiles5Path = NSBezierPath(rect: tiles5Rect)
NSGraphicsContext.saveGraphicsState()
tiles5Path.addClip()
CGContextScaleCTM(context, 1.0, -1.0)
CGContextDrawTiledImage(context,
    CGRectMake(tiles5Rect.minX, -tiles5Rect.minY + 20, logo.size.width, logo.size.height),
    logo.CGImageForProposedRect(nil, context: NSGraphicsContext.currentContext()!, hints: nil)!.takeUnretainedValue())
NSGraphicsContext.restoreGraphicsState()


//// tiles6 Drawing
let tiles6Rect = NSMakeRect(60, -160, side, 30)
let tiles6Path = NSBezierPath(rect: tiles6Rect)
NSGraphicsContext.saveGraphicsState()
tiles6Path.addClip()
CGContextScaleCTM(context, 1.0, -1.0)
CGContextDrawTiledImage(context,
    CGRectMake(tiles6Rect.minX + 3, -tiles6Rect.minY + 18, logo.size.width, logo.size.height),
    logo.CGImageForProposedRect(nil, context: NSGraphicsContext.currentContext()!, hints: nil)!.takeUnretainedValue())
NSGraphicsContext.restoreGraphicsState()


//// tiles7 Drawing
let tiles7Rect = NSMakeRect(60, -200, side, 30)
let tiles7Path = NSBezierPath(rect: tiles7Rect)
NSGraphicsContext.saveGraphicsState()
tiles7Path.addClip()
CGContextScaleCTM(context, 1.0, -1.0)
CGContextDrawTiledImage(context,
    CGRectMake(tiles7Rect.minX - 4, -tiles7Rect.minY + 25, logo.size.width, logo.size.height),
    logo.CGImageForProposedRect(nil, context: NSGraphicsContext.currentContext()!, hints: nil)!.takeUnretainedValue())
NSGraphicsContext.restoreGraphicsState()
