//// General Declarations
let context = NSGraphicsContext.currentContext()!.CGContext

//// Color Declarations
let ink = NSColor(calibratedRed: 0.2, green: 0.4, blue: 0.6, alpha: 1)

//// Shadow Declarations
let drop = NSShadow()
drop.shadowColor = ink
drop.shadowOffset = NSMakeSize(2.1, -3.1)
drop.shadowBlurRadius = 4
let glow = NSShadow()
glow.shadowColor = ink
glow.shadowOffset = NSMakeSize(-1.1, 1.1)
glow.shadowBlurRadius = 2

//// label00 Drawing
let label00Rect = NSMakeRect(10, 10, 60, 40)
let label00Path = NSBezierPath(rect: label00Rect)
NSColor.grayColor().setFill()
label00Path.fill()
let label00Style = NSParagraphStyle.defaultParagraphStyle().mutableCopy() as! NSMutableParagraphStyle
label00Style.alignment = NSTextAlignment.LeftTextAlignment

let label00FontAttributes = [NSFontAttributeName: NSFont(name: "Helvetica", size: 12)!, NSForegroundColorAttributeName: ink, NSParagraphStyleAttributeName: label00Style]

"Say \"hi\"\nthere".drawInRect(label00Rect, withAttributes: label00FontAttributes)


//// label01 Drawing
let label01Rect = NSMakeRect(80, 10, 60, 40)
let label01Path = NSBezierPath(rect: label01Rect)
NSColor.grayColor().setFill()
label01Path.fill()
let label01Style = NSParagraphStyle.defaultParagraphStyle().mutableCopy() as! NSMutableParagraphStyle
label01Style.alignment = NSTextAlignment.RightTextAlignment

let label01FontAttributes = [NSFontAttributeName: NSFont(name: "Helvetica", size: 12)!, NSForegroundColorAttributeName: ink, NSParagraphStyleAttributeName: label01Style]

let label01Inset: CGRect = NSInsetRect(label01Rect, 4, 0)
"Say \"hi\"\nthere".drawInRect(label01Inset, withAttributes: label01FontAttributes)

////// label01 Text Inner Shadow
NSGraphicsContext.saveGraphicsState()
NSRectClip(label01Inset);
CGContextSetShadowWithColor(context, CGSizeZero, 0, nil)

CGContextSetAlpha(context, glow.shadowColor!.alphaComponent)
CGContextBeginTransparencyLayer(context, nil)
let label01OpaqueTextShadow = NSShadow()
label01OpaqueTextShadow.shadowColor = glow.shadowColor!.colorWithAlphaComponent(1)
label01OpaqueTextShadow.shadowOffset = glow.shadowOffset
label01OpaqueTextShadow.shadowBlurRadius = glow.shadowBlurRadius
label01OpaqueTextShadow.set()

CGContextSetBlendMode(context, kCGBlendModeSourceOut)
CGContextBeginTransparencyLayer(context, nil)

let label01ShadowFontAttributes = [NSFontAttributeName: NSFont(name: "Helvetica", size: 12)!, NSForegroundColorAttributeName: label01OpaqueTextShadow.shadowColor!, NSParagraphStyleAttributeName: label01Style]

"Say \"hi\"\nthere".drawInRect(CGRectInset(label01Rect, 4, 0), withAttributes: label01ShadowFontAttributes)

CGContextEndTransparencyLayer(context)
CGContextEndTransparencyLayer(context)
NSGraphicsContext.restoreGraphicsState()




//// label02 Drawing
let label02Rect = NSMakeRect(150, 10, 60, 40)
let label02Path = NSBezierPath(rect: label02Rect)
NSColor.grayColor().setFill()
label02Path.fill()
let label02Style = NSParagraphStyle.defaultParagraphStyle().mutableCopy() as! NSMutableParagraphStyle
label02Style.alignment = NSTextAlignment.CenterTextAlignment

let label02FontAttributes = [NSFontAttributeName: NSFont(name: "Helvetica", size: 12)!, NSForegroundColorAttributeName: ink, NSParagraphStyleAttributeName: label02Style]

"Say \"hi\"\nthere".drawInRect(NSInsetRect(label02Rect, 4, -2), withAttributes: label02FontAttributes)


//// label10 Drawing
let label10Rect = NSMakeRect(10, 60, 60, 40)
let label10Path = NSBezierPath(rect: label10Rect)
NSColor.grayColor().setFill()
label10Path.fill()
let label10TextContent = NSString(string: "Say \"hi\"\nthere")
NSGraphicsContext.saveGraphicsState()
drop.set()
let label10Style = NSParagraphStyle.defaultParagraphStyle().mutableCopy() as! NSMutableParagraphStyle
label10Style.alignment = NSTextAlignment.LeftTextAlignment

let label10FontAttributes = [NSFontAttributeName: NSFont(name: "Helvetica", size: 12)!, NSForegroundColorAttributeName: ink, NSParagraphStyleAttributeName: label10Style]

let label10TextHeight: CGFloat = label10TextContent.boundingRectWithSize(NSMakeSize(label10Rect.width, CGFloat.infinity), options: NSStringDrawingOptions.UsesLineFragmentOrigin, attributes: label10FontAttributes).size.height
let label10TextRect: NSRect = NSMakeRect(label10Rect.minX, label10Rect.minY + (label10Rect.height - label10TextHeight) / 2, label10Rect.width, label10TextHeight)
NSGraphicsContext.saveGraphicsState()
NSRectClip(label10Rect)
label10TextContent.drawInRect(NSOffsetRect(label10TextRect, 0, 0), withAttributes: label10FontAttributes)
NSGraphicsContext.restoreGraphicsState()
NSGraphicsContext.restoreGraphicsState()



//// label11 Drawing
let label11Rect = NSMakeRect(80, 60, 60, 40)
let label11Path = NSBezierPath(rect: label11Rect)
NSColor.grayColor().setFill()
label11Path.fill()
let label11TextContent = NSString(string: "Say \"hi\"\nthere")
NSGraphicsContext.saveGraphicsState()
drop.set()
let label11Style = NSParagraphStyle.defaultParagraphStyle().mutableCopy() as! NSMutableParagraphStyle
label11Style.alignment = NSTextAlignment.RightTextAlignment

let label11FontAttributes = [NSFontAttributeName: NSFont(name: "Helvetica", size: 12)!, NSForegroundColorAttributeName: ink, NSParagraphStyleAttributeName: label11Style]

let label11Inset: CGRect = NSInsetRect(label11Rect, 4, 0)
let label11TextHeight: CGFloat = label11TextContent.boundingRectWithSize(NSMakeSize(label11Inset.width, CGFloat.infinity), options: NSStringDrawingOptions.UsesLineFragmentOrigin, attributes: label11FontAttributes).size.height
let label11TextRect: NSRect = NSMakeRect(label11Inset.minX, label11Inset.minY + (label11Inset.height - label11TextHeight) / 2, label11Inset.width, label11TextHeight)
NSGraphicsContext.saveGraphicsState()
NSRectClip(label11Inset)
label11TextContent.drawInRect(NSOffsetRect(label11TextRect, 0, 0), withAttributes: label11FontAttributes)
NSGraphicsContext.restoreGraphicsState()

////// label11 Text Inner Shadow
NSGraphicsContext.saveGraphicsState()
NSRectClip(label11Inset);
CGContextSetShadowWithColor(context, CGSizeZero, 0, nil)

CGContextSetAlpha(context, glow.shadowColor!.alphaComponent)
CGContextBeginTransparencyLayer(context, nil)
let label11OpaqueTextShadow = NSShadow()
label11OpaqueTextShadow.shadowColor = glow.shadowColor!.colorWithAlphaComponent(1)
label11OpaqueTextShadow.shadowOffset = glow.shadowOffset
label11OpaqueTextShadow.shadowBlurRadius = glow.shadowBlurRadius
label11OpaqueTextShadow.set()

CGContextSetBlendMode(context, kCGBlendModeSourceOut)
CGContextBeginTransparencyLayer(context, nil)

let label11ShadowFontAttributes = [NSFontAttributeName: NSFont(name: "Helvetica", size: 12)!, NSForegroundColorAttributeName: label11OpaqueTextShadow.shadowColor!, NSParagraphStyleAttributeName: label11Style]

label11TextContent.drawInRect(label11TextRect, withAttributes: label11ShadowFontAttributes)

CGContextEndTransparencyLayer(context)
CGContextEndTransparencyLayer(context)
NSGraphicsContext.restoreGraphicsState()


NSGraphicsContext.restoreGraphicsState()



//// label12 Drawing
let label12Rect = NSMakeRect(150, 60, 60, 40)
let label12Path = NSBezierPath(rect: label12Rect)
NSColor.grayColor().setFill()
label12Path.fill()
let label12TextContent = NSString(string: "Say \"hi\"\nthere")
NSGraphicsContext.saveGraphicsState()
drop.set()
let label12Style = NSParagraphStyle.defaultParagraphStyle().mutableCopy() as! NSMutableParagraphStyle
label12Style.alignment = NSTextAlignment.CenterTextAlignment

let label12FontAttributes = [NSFontAttributeName: NSFont(name: "Helvetica", size: 12)!, NSForegroundColorAttributeName: ink, NSParagraphStyleAttributeName: label12Style]

let label12Inset: CGRect = NSInsetRect(label12Rect, 4, -2)
let label12TextHeight: CGFloat = label12TextContent.boundingRectWithSize(NSMakeSize(label12Inset.width, CGFloat.infinity), options: NSStringDrawingOptions.UsesLineFragmentOrigin, attributes: label12FontAttributes).size.height
let label12TextRect: NSRect = NSMakeRect(label12Inset.minX, label12Inset.minY + (label12Inset.height - label12TextHeight) / 2, label12Inset.width, label12TextHeight)
NSGraphicsContext.saveGraphicsState()
NSRectClip(label12Inset)
label12TextContent.drawInRect(NSOffsetRect(label12TextRect, 0, 0), withAttributes: label12FontAttributes)
NSGraphicsContext.restoreGraphicsState()
NSGraphicsContext.restoreGraphicsState()



//// label20 Drawing
let label20Rect = NSMakeRect(10, 110, 60, 40)
let label20Path = NSBezierPath(rect: label20Rect)
NSColor.grayColor().setFill()
label20Path.fill()
let label20TextContent = NSString(string: "Say \"hi\"\nthere")
let label20Style = NSParagraphStyle.defaultParagraphStyle().mutableCopy() as! NSMutableParagraphStyle
label20Style.alignment = NSTextAlignment.LeftTextAlignment

let label20FontAttributes = [NSFontAttributeName: NSFont(name: "Helvetica", size: 12)!, NSForegroundColorAttributeName: ink, NSParagraphStyleAttributeName: label20Style]

let label20TextHeight: CGFloat = label20TextContent.boundingRectWithSize(NSMakeSize(label20Rect.width, CGFloat.infinity), options: NSStringDrawingOptions.UsesLineFragmentOrigin, attributes: label20FontAttributes).size.height
let label20TextRect: NSRect = NSMakeRect(label20Rect.minX, label20Rect.minY, label20Rect.width, label20TextHeight)
NSGraphicsContext.saveGraphicsState()
NSRectClip(label20Rect)
label20TextContent.drawInRect(NSOffsetRect(label20TextRect, 0, 0), withAttributes: label20FontAttributes)
NSGraphicsContext.restoreGraphicsState()


//// label21 Drawing
let label21Rect = NSMakeRect(80, 110, 60, 40)
let label21Path = NSBezierPath(rect: label21Rect)
NSColor.grayColor().setFill()
label21Path.fill()
let label21TextContent = NSString(string: "Say \"hi\"\nthere")
let label21Style = NSParagraphStyle.defaultParagraphStyle().mutableCopy() as! NSMutableParagraphStyle
label21Style.alignment = NSTextAlignment.RightTextAlignment

let label21FontAttributes = [NSFontAttributeName: NSFont(name: "Helvetica", size: 12)!, NSForegroundColorAttributeName: ink, NSParagraphStyleAttributeName: label21Style]

let label21Inset: CGRect = NSInsetRect(label21Rect, 4, 0)
let label21TextHeight: CGFloat = label21TextContent.boundingRectWithSize(NSMakeSize(label21Inset.width, CGFloat.infinity), options: NSStringDrawingOptions.UsesLineFragmentOrigin, attributes: label21FontAttributes).size.height
let label21TextRect: NSRect = NSMakeRect(label21Inset.minX, label21Inset.minY, label21Inset.width, label21TextHeight)
NSGraphicsContext.saveGraphicsState()
NSRectClip(label21Inset)
label21TextContent.drawInRect(NSOffsetRect(label21TextRect, 0, 0), withAttributes: label21FontAttributes)
NSGraphicsContext.restoreGraphicsState()

////// label21 Text Inner Shadow
NSGraphicsContext.saveGraphicsState()
NSRectClip(label21Inset);
CGContextSetShadowWithColor(context, CGSizeZero, 0, nil)

CGContextSetAlpha(context, glow.shadowColor!.alphaComponent)
CGContextBeginTransparencyLayer(context, nil)
let label21OpaqueTextShadow = NSShadow()
label21OpaqueTextShadow.shadowColor = glow.shadowColor!.colorWithAlphaComponent(1)
label21OpaqueTextShadow.shadowOffset = glow.shadowOffset
label21OpaqueTextShadow.shadowBlurRadius = glow.shadowBlurRadius
label21OpaqueTextShadow.set()

CGContextSetBlendMode(context, kCGBlendModeSourceOut)
CGContextBeginTransparencyLayer(context, nil)

let label21ShadowFontAttributes = [NSFontAttributeName: NSFont(name: "Helvetica", size: 12)!, NSForegroundColorAttributeName: label21OpaqueTextShadow.shadowColor!, NSParagraphStyleAttributeName: label21Style]

label21TextContent.drawInRect(label21TextRect, withAttributes: label21ShadowFontAttributes)

CGContextEndTransparencyLayer(context)
CGContextEndTransparencyLayer(context)
NSGraphicsContext.restoreGraphicsState()




//// label22 Drawing
let label22Rect = NSMakeRect(150, 110, 60, 40)
let label22Path = NSBezierPath(rect: label22Rect)
NSColor.grayColor().setFill()
label22Path.fill()
let label22TextContent = NSString(string: "Say \"hi\"\nthere")
let label22Style = NSParagraphStyle.defaultParagraphStyle().mutableCopy() as! NSMutableParagraphStyle
label22Style.alignment = NSTextAlignment.CenterTextAlignment

let label22FontAttributes = [NSFontAttributeName: NSFont(name: "Helvetica", size: 12)!, NSForegroundColorAttributeName: ink, NSParagraphStyleAttributeName: label22Style]

let label22Inset: CGRect = NSInsetRect(label22Rect, 4, -2)
let label22TextHeight: CGFloat = label22TextContent.boundingRectWithSize(NSMakeSize(label22Inset.width, CGFloat.infinity), options: NSStringDrawingOptions.UsesLineFragmentOrigin, attributes: label22FontAttributes).size.height
let label22TextRect: NSRect = NSMakeRect(label22Inset.minX, label22Inset.minY, label22Inset.width, label22TextHeight)
NSGraphicsContext.saveGraphicsState()
NSRectClip(label22Inset)
label22TextContent.drawInRect(NSOffsetRect(label22TextRect, 0, 0), withAttributes: label22FontAttributes)
NSGraphicsContext.restoreGraphicsState()
