//// General Declarations
let context = UIGraphicsGetCurrentContext()

//// Color Declarations
let ink = UIColor(red: 0.200, green: 0.400, blue: 0.600, alpha: 1.000)
let paper = UIColor(red: 1.000, green: 0.900, blue: 0.800, alpha: 1.000)

//// Gradient Declarations
let sky = CGGradientCreateWithColors(CGColorSpaceCreateDeviceRGB(), [ink.CGColor, paper.CGColor], [0, 1])

//// Image Declarations
let logo = UIImage(named: "logo.png")!

//// Variable Declarations
let side: CGFloat = 42

//// angle0 Drawing
let angle0Rect = CGRectMake(10, 80, side, 30)
let angle0Path = UIBezierPath(rect: angle0Rect)
CGContextSaveGState(context)
angle0Path.addClip()
CGContextDrawLinearGradient(context, sky,
    CGPointMake(angle0Rect.minX, angle0Rect.midY),
    CGPointMake(angle0Rect.maxX, angle0Rect.midY),
    0)
CGContextRestoreGState(context)


//// angle1 Drawing
let angle1Rect = CGRectMake(10, 40, side, 30)
let angle1Path = UIBezierPath(rect: angle1Rect)
CGContextSaveGState(context)
angle1Path.addClip()
CGContextDrawLinearGradient(context, sky,
    CGPointMake(angle1Rect.midX, angle1Rect.maxY),
    CGPointMake(angle1Rect.midX, angle1Rect.minY),
    0)
CGContextRestoreGState(context)


//// angle2 Drawing
let angle2Rect = CGRectMake(10, 0, side, 30)
let angle2Path = UIBezierPath(rect: angle2Rect)
CGContextSaveGState(context)
angle2Path.addClip()
CGContextDrawLinearGradient(context, sky,
    CGPointMake(angle2Rect.midX, angle2Rect.minY),
    CGPointMake(angle2Rect.midX, angle2Rect.maxY),
    0)
CGContextRestoreGState(context)


//// angle3 Drawing
let angle3Rect = CGRectMake(10, -40, side, 30)
let angle3Path = UIBezierPath(rect: angle3Rect)
CGContextSaveGState(context)
angle3Path.addClip()
CGContextDrawLinearGradient(context, sky,
    CGPointMake(angle3Rect.maxX, angle3Rect.midY),
    CGPointMake(angle3Rect.minX, angle3Rect.midY),
    0)
CGContextRestoreGState(context)


//// angle4 Drawing
let angle4Path = UIBezierPath(rect: CGRectMake(10, -80, side, 30))
CGContextSaveGState(context)
angle4Path.addClip()
let angle4RotatedPath = UIBezierPath()
angle4RotatedPath.appendPath(angle4Path)
var angle4Transform = CGAffineTransformMakeRotation(-45*(-CGFloat(M_PI)/180))
angle4RotatedPath.applyTransform(angle4Transform)
var angle4Bounds = CGPathGetPathBoundingBox(angle4RotatedPath.CGPath)
angle4Transform = CGAffineTransformInvert(angle4Transform)

CGContextDrawLinearGradient(context, sky,
    CGPointApplyAffineTransform(CGPointMake(angle4Bounds.minX, angle4Bounds.midY), angle4Transform),
    CGPointApplyAffineTransform(CGPointMake(angle4Bounds.maxX, angle4Bounds.midY), angle4Transform),
    0)
CGContextRestoreGState(context)


//// polygon Drawing
var polygonPath = UIBezierPath()
polygonPath.moveToPoint(CGPointMake(131, 80))
polygonPath.addLineToPoint(CGPointMake(150.97, 90.36))
polygonPath.addLineToPoint(CGPointMake(143.34, 107.14))
polygonPath.addLineToPoint(CGPointMake(118.66, 107.14))
polygonPath.addLineToPoint(CGPointMake(111.03, 90.36))
polygonPath.closePath()
CGContextSaveGState(context)
polygonPath.addClip()
let polygonBounds = CGPathGetPathBoundingBox(polygonPath.CGPath)
CGContextDrawLinearGradient(context, sky,
    CGPointMake(polygonBounds.midX, polygonBounds.maxY),
    CGPointMake(polygonBounds.midX, polygonBounds.minY),
    0)
CGContextRestoreGState(context)


//// tiles5 Drawing
let tiles5Rect = CGRectMake(60, -120, side, 30)
let tiles5Path = UIBezierPath(rect: tiles5Rect)
CGContextSaveGState(context)
tiles5Path.addClip()
CGContextScaleCTM(context, 1, -1)
CGContextDrawTiledImage(context, CGRectMake(tiles5Rect.minX, -tiles5Rect.minY + 20, logo.size.width, logo.size.height), logo.CGImage)
CGContextRestoreGState(context)


//// tiles6 Drawing
let tiles6Rect = CGRectMake(60, -160, side, 30)
let tiles6Path = UIBezierPath(rect: tiles6Rect)
CGContextSaveGState(context)
tiles6Path.addClip()
CGContextScaleCTM(context, 1, -1)
CGContextDrawTiledImage(context, CGRectMake(tiles6Rect.minX + 3, -tiles6Rect.minY + 18, logo.size.width, logo.size.height), logo.CGImage)
CGContextRestoreGState(context)


//// tiles7 Drawing
let tiles7Rect = CGRectMake(60, -200, side, 30)
let tiles7Path = UIBezierPath(rect: tiles7Rect)
CGContextSaveGState(context)
tiles7Path.addClip()
CGContextScaleCTM(context, 1, -1)
CGContextDrawTiledImage(context, CGRectMake(tiles7Rect.minX - 4, -tiles7Rect.minY + 25, logo.size.width, logo.size.height), logo.CGImage)
CGContextRestoreGState(context)
