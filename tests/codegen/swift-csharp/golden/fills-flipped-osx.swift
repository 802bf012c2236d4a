//// General Declarations
let context = NSGraphicsContext.currentContext()!.CGContext
let affineTransform = CGContextGetCTM(context)

//// Color Declarations
let ink = NSColor(calibratedRed: 0.2, green: 0.4, blue: 0.6, alpha: 1)
let paper = NSColor(calibratedRed: 1, green: 0.9, blue: 0.8, alpha: 1)

//// Gradient Declarations
let sky = NSGradient(startingColor: ink, endingColor: paper)

//// Shadow Declarations
let drop = NSShadow()
drop.shadowColor = ink
drop.shadowOffset = NSMakeSize(2.1, -3.1)
drop.shadowBlurRadius = 4
let glow = NSShadow()
glow.shadowColor = paper
glow.shadowOffset = NSMakeSize(-1.1, 1.1)
glow.shadowBlurRadius = 2

//// Image Declarations
let logo = NSImage(named: "logo.png")!

//// color Drawing
let colorPath = NSBezierPath(rect: NSMakeRect(10, 80, 40, 30))
ink.setFill()
colorPath.fill()


//// gradient0 Drawing
let gradient0Path = NSBezierPath(rect: NSMakeRect(60, 80, 40, 30))
sky.drawInBezierPath(gradient0Path, angle: -30)


//// gradient1 Drawing
let gradient1Path = NSBezierPath(rect: NSMakeRect(110, 80, 40, 30))
NSGraphicsContext.saveGraphicsState()
gradient1Path.addClip()
sky.drawFromCenter(NSMakePoint(135, 90), radius: 10,
    toCenter: NSMakePoint(125, 100), radius: 30,
    options: NSGradientDrawsBeforeStartingLocation | NSGradientDrawsAfterEndingLocation)
NSGraphicsContext.restoreGraphicsState()


//// gradient2 Drawing
let gradient2Path = NSBezierPath(rect: NSMakeRect(160, 80, 40, 30))
NSGraphicsContext.saveGraphicsState()
gradient2Path.addClip()
sky.drawFromPoint(NSMakePoint(185, 90),
    toPoint: NSMakePoint(175, 100),
    options: NSGradientDrawsBeforeStartingLocation | NSGradientDrawsAfterEndingLocation)
NSGraphicsContext.restoreGraphicsState()


//// image0 Drawing
let image0Path = NSBezierPath(rect: NSMakeRect(210, 80, 40, 30))
NSGraphicsContext.saveGraphicsState()
image0Path.addClip()
logo.drawInRect(NSMakeRect(210, 55, logo.size.width, logo.size.height), fromRect: NSZeroRect, operation: NSCompositingOperation.CompositeSourceOver, fraction: 1, respectFlipped: true, hints: nil)
NSGraphicsContext.restoreGraphicsState()


//// image1 Drawing
let image1Path = NSBezierPath(rect: NSMakeRect(260, 80, 40, 30))
NSGraphicsContext.saveGraphicsState()
image1Path.addClip()
CGContextScaleCTM(context, 1.0, -1.0)
CGContextDrawTiledImage(context,
    CGRectMake(263, -62, logo.size.width, logo.size.height),
    logo.CGImageForProposedRect(nil, context: NSGraphicsContext.currentContext()!, hints: nil)!.takeUnretainedValue())
NSGraphicsContext.restoreGraphicsState()


//// image2 Drawing
let image2Path = NSBezierPath(rect: NSMakeRect(10, 40, 40, 30))
NSGraphicsContext.saveGraphicsState()
CGContextSetPatternPhase(context, NSMakeSize(affineTransform.tx, affineTransform.ty + 5))
NSColor(patternImage: logo).setFill()
image2Path.fill()
NSGraphicsContext.restoreGraphicsState()


//// colorShadowed Drawing
let colorShadowedPath = NSBezierPath(rect: NSMakeRect(60, 40, 40, 30))
NSGraphicsContext.saveGraphicsState()
drop.set()
ink.setFill()
colorShadowedPath.fill()
NSGraphicsContext.restoreGraphicsState()



//// gradient0Shadowed Drawing
let gradient0ShadowedPath = NSBezierPath(rect: NSMakeRect(110, 40, 40, 30))
NSGraphicsContext.saveGraphicsState()
drop.set()
CGContextBeginTransparencyLayer(context, nil)
sky.drawInBezierPath(gradient0ShadowedPath, angle: -30)
CGContextEndTransparencyLayer(context)
NSGraphicsContext.restoreGraphicsState()



//// gradient1Shadowed Drawing
let gradient1ShadowedPath = NSBezierPath(rect: NSMakeRect(160, 40, 40, 30))
NSGraphicsContext.saveGraphicsState()
drop.set()
CGContextBeginTransparencyLayer(context, nil)
gradient1ShadowedPath.addClip()
sky.drawFromCenter(NSMakePoint(185, 50), radius: 10,
    toCenter: NSMakePoint(175, 60), radius: 30,
    options: NSGradientDrawsBeforeStartingLocation | NSGradientDrawsAfterEndingLocation)
CGContextEndTransparencyLayer(context)
NSGraphicsContext.restoreGraphicsState()



//// gradient2Shadowed Drawing
let gradient2ShadowedPath = NSBezierPath(rect: NSMakeRect(210, 40, 40, 30))
NSGraphicsContext.saveGraphicsState()
drop.set()
CGContextBeginTransparencyLayer(context, nil)
gradient2ShadowedPath.addClip()
sky.drawFromPoint(NSMakePoint(235, 50),
    toPoint: NSMakePoint(225, 60),
    options: NSGradientDrawsBeforeStartingLocation | NSGradientDrawsAfterEndingLocation)
CGContextEndTransparencyLayer(context)
NSGraphicsContext.restoreGraphicsState()



//// image0Shadowed Drawing
let image0ShadowedPath = NSBezierPath(rect: NSMakeRect(260, 40, 40, 30))
NSGraphicsContext.saveGraphicsState()
drop.set()
NSGraphicsContext.saveGraphicsState()
image0ShadowedPath.addClip()
logo.drawInRect(NSMakeRect(260, 15, logo.size.width, logo.size.height), fromRect: NSZeroRect, operation: NSCompositingOperation.CompositeSourceOver, fraction: 1, respectFlipped: true, hints: nil)
NSGraphicsContext.restoreGraphicsState()
NSGraphicsContext.restoreGraphicsState()



//// image1Shadowed Drawing
let image1ShadowedPath = NSBezierPath(rect: NSMakeRect(10, 0, 40, 30))
NSGraphicsContext.saveGraphicsState()
drop.set()
NSGraphicsContext.saveGraphicsState()
CGContextBeginTransparencyLayer(context, nil)
image1ShadowedPath.addClip()
CGContextScaleCTM(context, 1.0, -1.0)
CGContextDrawTiledImage(context,
    CGRectMake(13, 18, logo.size.width, logo.size.height),
    logo.CGImageForProposedRect(nil, context: NSGraphicsContext.currentContext()!, hints: nil)!.takeUnretainedValue())
CGContextEndTransparencyLayer(context)
NSGraphicsContext.restoreGraphicsState()
NSGraphicsContext.restoreGraphicsState()



//// image2Shadowed Drawing
let image2ShadowedPath = NSBezierPath(rect: NSMakeRect(60, 0, 40, 30))
NSGraphicsContext.saveGraphicsState()
drop.set()
NSGraphicsContext.saveGraphicsState()
CGContextSetPatternPhase(context, NSMakeSize(affineTransform.tx, affineTransform.ty + 5))
NSColor(patternImage: logo).setFill()
image2ShadowedPath.fill()
NSGraphicsContext.restoreGraphicsState()
NSGraphicsContext.restoreGraphicsState()



//// inner Drawing
let innerPath = NSBezierPath(rect: NSMakeRect(110, 0, 40, 30))
paper.setFill()
innerPath.fill()

////// inner Inner Shadow
NSGraphicsContext.saveGraphicsState()
NSRectClip(innerPath.bounds)
CGContextSetShadowWithColor(context, CGSizeZero, 0, nil)

CGContextSetAlpha(context, glow.shadowColor!.alphaComponent)
CGContextBeginTransparencyLayer(context, nil)
let innerOpaqueShadow = NSShadow()
innerOpaqueShadow.shadowColor = glow.shadowColor!.colorWithAlphaComponent(1)
innerOpaqueShadow.shadowOffset = glow.shadowOffset
innerOpaqueShadow.shadowBlurRadius = glow.shadowBlurRadius
innerOpaqueShadow.set()

CGContextSetBlendMode(context, kCGBlendModeSourceOut)
CGContextBeginTransparencyLayer(context, nil)

innerOpaqueShadow.shadowColor!.setFill()
innerPath.fill()

CGContextEndTransparencyLayer(context)
CGContextEndTransparencyLayer(context)
NSGraphicsContext.restoreGraphicsState()



//// dashed Drawing
let dashedPath = NSBezierPath(rect: NSMakeRect(160, 0, 40, 30))
NSColor.grayColor().setFill()
dashedPath.fill()
NSGraphicsContext.saveGraphicsState()
drop.set()
ink.setStroke()
dashedPath.lineWidth = 2
dashedPath.setLineDash([4, 2], count: 2, phase: 0)
dashedPath.stroke()
NSGraphicsContext.restoreGraphicsState()
