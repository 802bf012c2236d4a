//// General Declarations
let context = UIGraphicsGetCurrentContext()
let userSpaceOffset = CGContextConvertPointToUserSpace(context, CGPointMake(0, 0))

//// Color Declarations
let ink = UIColor(red: 0.200, green: 0.400, blue: 0.600, alpha: 1.000)
let paper = UIColor(red: 1.000, green: 0.900, blue: 0.800, alpha: 1.000)

//// Gradient Declarations
let sky = CGGradientCreateWithColors(CGColorSpaceCreateDeviceRGB(), [ink.CGColor, paper.CGColor], [0, 1])

//// Shadow Declarations
let drop = NSShadow()
drop.shadowColor = ink
drop.shadowOffset = CGSizeMake(2.1, 3.1)
drop.shadowBlurRadius = 4
let glow = NSShadow()
glow.shadowColor = paper
glow.shadowOffset = CGSizeMake(-1.1, -1.1)
glow.shadowBlurRadius = 2

//// Image Declarations
let logo = UIImage(named: "logo.png")!

//// color Drawing
let colorPath = UIBezierPath(rect: CGRectMake(10, 10, 40, 30))
ink.setFill()
colorPath.fill()


//// gradient0 Drawing
let gradient0Path = UIBezierPath(rect: CGRectMake(60, 10, 40, 30))
CGContextSaveGState(context)
gradient0Path.addClip()
CGContextDrawLinearGradient(context, sky, CGPointMake(58.5, 12.59), CGPointMake(101.5, 37.41), 0)
CGContextRestoreGState(context)


//// gradient1 Drawing
let gradient1Path = UIBezierPath(rect: CGRectMake(110, 10, 40, 30))
CGContextSaveGState(context)
gradient1Path.addClip()
CGContextDrawRadialGradient(context, sky,
    CGPointMake(135, 30), 10,
    CGPointMake(125, 20), 30,
    UInt32(kCGGradientDrawsBeforeStartLocation) | UInt32(kCGGradientDrawsAfterEndLocation))
CGContextRestoreGState(context)


//// gradient2 Drawing
let gradient2Path = UIBezierPath(rect: CGRectMake(160, 10, 40, 30))
CGContextSaveGState(context)
gradient2Path.addClip()
CGContextDrawLinearGradient(context, sky,
    CGPointMake(185, 30),
    CGPointMake(175, 20),
    UInt32(kCGGradientDrawsBeforeStartLocation) | UInt32(kCGGradientDrawsAfterEndLocation))
CGContextRestoreGState(context)


//// image0 Drawing
let image0Path = UIBezierPath(rect: CGRectMake(210, 10, 40, 30))
CGContextSaveGState(context)
image0Path.addClip()
logo.drawInRect(CGRectMake(210, 15, logo.size.width, logo.size.height))
CGContextRestoreGState(context)


//// image1 Drawing
let image1Path = UIBezierPath(rect: CGRectMake(260, 10, 40, 30))
CGContextSaveGState(context)
image1Path.addClip()
CGContextDrawTiledImage(context, CGRectMake(263, 8, logo.size.width, logo.size.height), logo.CGImage)
CGContextRestoreGState(context)


//// image2 Drawing
let image2Path = UIBezierPath(rect: CGRectMake(10, 50, 40, 30))
CGContextSaveGState(context)
CGContextSetPatternPhase(context, CGSizeMake(0 + userSpaceOffset.x, -5 + userSpaceOffset.y))
UIColor(patternImage: logo).setFill()
image2Path.fill()
CGContextRestoreGState(context)


//// colorShadowed Drawing
let colorShadowedPath = UIBezierPath(rect: CGRectMake(60, 50, 40, 30))
CGContextSaveGState(context)
CGContextSetShadowWithColor(context, drop.shadowOffset, drop.shadowBlurRadius, (drop.shadowColor as! UIColor).CGColor)
ink.setFill()
colorShadowedPath.fill()
CGContextRestoreGState(context)



//// gradient0Shadowed Drawing
let gradient0ShadowedPath = UIBezierPath(rect: CGRectMake(110, 50, 40, 30))
CGContextSaveGState(context)
CGContextSetShadowWithColor(context, drop.shadowOffset, drop.shadowBlurRadius, (drop.shadowColor as! UIColor).CGColor)
CGContextBeginTransparencyLayer(context, nil)
gradient0ShadowedPath.addClip()
CGContextDrawLinearGradient(context, sky, CGPointMake(108.5, 52.59), CGPointMake(151.5, 77.41), 0)
CGContextEndTransparencyLayer(context)
CGContextRestoreGState(context)



//// gradient1Shadowed Drawing
let gradient1ShadowedPath = UIBezierPath(rect: CGRectMake(160, 50, 40, 30))
CGContextSaveGState(context)
CGContextSetShadowWithColor(context, drop.shadowOffset, drop.shadowBlurRadius, (drop.shadowColor as! UIColor).CGColor)
CGContextBeginTransparencyLayer(context, nil)
gradient1ShadowedPath.addClip()
CGContextDrawRadialGradient(context, sky,
    CGPointMake(185, 70), 10,
    CGPointMake(175, 60), 30,
    UInt32(kCGGradientDrawsBeforeStartLocation) | UInt32(kCGGradientDrawsAfterEndLocation))
CGContextEndTransparencyLayer(context)
CGContextRestoreGState(context)



//// gradient2Shadowed Drawing
let gradient2ShadowedPath = UIBezierPath(rect: CGRectMake(210, 50, 40, 30))
CGContextSaveGState(context)
CGContextSetShadowWithColor(context, drop.shadowOffset, drop.shadowBlurRadius, (drop.shadowColor as! UIColor).CGColor)
CGContextBeginTransparencyLayer(context, nil)
gradient2ShadowedPath.addClip()
CGContextDrawLinearGradient(context, sky,
    CGPointMake(235, 70),
    CGPointMake(225, 60),
    UInt32(kCGGradientDrawsBeforeStartLocation) | UInt32(kCGGradientDrawsAfterEndLocation))
CGContextEndTransparencyLayer(context)
CGContextRestoreGState(context)



//// image0Shadowed Drawing
let image0ShadowedPath = UIBezierPath(rect: CGRectMake(260, 50, 40, 30))
CGContextSaveGState(context)
CGContextSetShadowWithColor(context, drop.shadowOffset, drop.shadowBlurRadius, (drop.shadowColor as! UIColor).CGColor)
CGContextBeginTransparencyLayer(context, nil)
CGContextSaveGState(context)
image0ShadowedPath.addClip()
logo.drawInRect(CGRectMake(260, 55, logo.size.width, logo.size.height))
CGContextRestoreGState(context)
CGContextEndTransparencyLayer(context)
CGContextRestoreGState(context)



//// image1Shadowed Drawing
let image1ShadowedPath = UIBezierPath(rect: CGRectMake(10, 90, 40, 30))
CGContextSaveGState(context)
CGContextSetShadowWithColor(context, drop.shadowOffset, drop.shadowBlurRadius, (drop.shadowColor as! UIColor).CGColor)
CGContextBeginTransparencyLayer(context, nil)
CGContextSaveGState(context)
image1ShadowedPath.addClip()
CGContextDrawTiledImage(context, CGRectMake(13, 88, logo.size.width, logo.size.height), logo.CGImage)
CGContextRestoreGState(context)
CGContextEndTransparencyLayer(context)
CGContextRestoreGState(context)



//// image2Shadowed Drawing
let image2ShadowedPath = UIBezierPath(rect: CGRectMake(60, 90, 40, 30))
CGContextSaveGState(context)
CGContextSetShadowWithColor(context, drop.shadowOffset, drop.shadowBlurRadius, (drop.shadowColor as! UIColor).CGColor)
CGContextBeginTransparencyLayer(context, nil)
CGContextSaveGState(context)
CGContextSetPatternPhase(context, CGSizeMake(0 + userSpaceOffset.x, -5 + userSpaceOffset.y))
UIColor(patternImage: logo).setFill()
image2ShadowedPath.fill()
CGContextRestoreGState(context)
CGContextEndTransparencyLayer(context)
CGContextRestoreGState(context)



//// inner Drawing
let innerPath = UIBezierPath(rect: CGRectMake(110, 90, 40, 30))
paper.setFill()
innerPath.fill()

////// inner Inner Shadow
CGContextSaveGState(context)
CGContextClipToRect(context, innerPath.bounds)
CGContextSetShadow(context, CGSizeMake(0, 0), 0)
CGContextSetAlpha(context, CGColorGetAlpha((glow.shadowColor as! UIColor).CGColor))
CGContextBeginTransparencyLayer(context, nil)
let innerOpaqueShadow = (glow.shadowColor as! UIColor).colorWithAlphaComponent(1)
CGContextSetShadowWithColor(context, glow.shadowOffset, glow.shadowBlurRadius, innerOpaqueShadow.CGColor)
CGContextSetBlendMode(context, kCGBlendModeSourceOut)
CGContextBeginTransparencyLayer(context, nil)

innerOpaqueShadow.setFill()
innerPath.fill()

CGContextEndTransparencyLayer(context)
CGContextEndTransparencyLayer(context)
CGContextRestoreGState(context)



//// dashed Drawing
let dashedPath = UIBezierPath(rect: CGRectMake(160, 90, 40, 30))
UIColor.grayColor().setFill()
dashedPath.fill()
CGContextSaveGState(context)
CGContextSetShadowWithColor(context, drop.shadowOffset, drop.shadowBlurRadius, (drop.shadowColor as! UIColor).CGColor)
ink.setStroke()
dashedPath.lineWidth = 2
CGContextSaveGState(context)
CGContextSetLineDash(context, 0, [4, 2], 2)
dashedPath.stroke()
CGContextRestoreGState(context)
CGContextRestoreGState(context)
