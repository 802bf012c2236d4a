//// General Declarations
let context = UIGraphicsGetCurrentContext()

//// Color Declarations
let ink = UIColor(red: 0.200, green: 0.400, blue: 0.600, alpha: 1.000)

//// Shadow Declarations
let drop = NSShadow()
drop.shadowColor = ink
drop.shadowOffset = CGSizeMake(2.1, 3.1)
drop.shadowBlurRadius = 4
let glow = NSShadow()
glow.shadowColor = ink
glow.shadowOffset = CGSizeMake(-1.1, -1.1)
glow.shadowBlurRadius = 2

//// label00 Drawing
let label00Rect = CGRectMake(10, 70, 60, 40)
let label00Path = UIBezierPath(rect: label00Rect)
UIColor.grayColor().setFill()
label00Path.fill()
let label00Style = NSParagraphStyle.defaultParagraphStyle().mutableCopy() as! NSMutableParagraphStyle
label00Style.alignment = NSTextAlignment.Left

let label00FontAttributes = [NSFontAttributeName: UIFont(name: "Helvetica", size: 12)!, NSForegroundColorAttributeName: ink, NSParagraphStyleAttributeName: label00Style]

"Say \"hi\"\nthere".drawInRect(label00Rect, withAttributes: label00FontAttributes)


//// label01 Drawing
let label01Rect = CGRectMake(80, 70, 60, 40)
let label01Path = UIBezierPath(rect: label01Rect)
UIColor.grayColor().setFill()
label01Path.fill()
let label01Style = NSParagraphStyle.defaultParagraphStyle().mutableCopy() as! NSMutableParagraphStyle
label01Style.alignment = NSTextAlignment.Right

let label01FontAttributes = [NSFontAttributeName: UIFont(name: "Helvetica", size: 12)!, NSForegroundColorAttributeName: ink, NSParagraphStyleAttributeName: label01Style]

let label01Inset: CGRect = CGRectInset(label01Rect, 4, 0)
"Say \"hi\"\nthere".drawInRect(label01Inset, withAttributes: label01FontAttributes)

////// label01 Text Inner Shadow
CGContextSaveGState(context)
CGContextClipToRect(context, label01Inset)
CGContextSetShadow(context, CGSizeMake(0, 0), 0)
CGContextSetAlpha(context, CGColorGetAlpha((glow.shadowColor as! UIColor).CGColor))
CGContextBeginTransparencyLayer(context, nil)
let label01OpaqueTextShadow = (glow.shadowColor as! UIColor).colorWithAlphaComponent(1)
CGContextSetShadowWithColor(context, glow.shadowOffset, glow.shadowBlurRadius, label01OpaqueTextShadow.CGColor)
CGContextSetBlendMode(context, kCGBlendModeSourceOut)
CGContextBeginTransparencyLayer(context, nil)

label01OpaqueTextShadow.setFill()

let label01InnerShadowFontAttributes = [NSFontAttributeName: UIFont(name: "Helvetica", size: 12)!, NSForegroundColorAttributeName: label01OpaqueTextShadow, NSParagraphStyleAttributeName: label01Style]
"Say \"hi\"\nthere".drawInRect(CGRectInset(label01Rect, 4, 0), withAttributes: label01InnerShadowFontAttributes)

CGContextEndTransparencyLayer(context)
CGContextEndTransparencyLayer(context)
CGContextRestoreGState(context)




//// label02 Drawing
let label02Rect = CGRectMake(150, 70, 60, 40)
let label02Path = UIBezierPath(rect: label02Rect)
UIColor.grayColor().setFill()
label02Path.fill()
let label02Style = NSParagraphStyle.defaultParagraphStyle().mutableCopy() as! NSMutableParagraphStyle
label02Style.alignment = NSTextAlignment.Center

let label02FontAttributes = [NSFontAttributeName: UIFont(name: "Helvetica", size: 12)!, NSForegroundColorAttributeName: ink, NSParagraphStyleAttributeName: label02Style]

"Say \"hi\"\nthere".drawInRect(CGRectInset(label02Rect, 4, -2), withAttributes: label02FontAttributes)


//// label10 Drawing
let label10Rect = CGRectMake(10, 20, 60, 40)
let label10Path = UIBezierPath(rect: label10Rect)
UIColor.grayColor().setFill()
label10Path.fill()
var label10TextContent = NSString(string: "Say \"hi\"\nthere")
CGContextSaveGState(context)
CGContextSetShadowWithColor(context, drop.shadowOffset, drop.shadowBlurRadius, (drop.shadowColor as! UIColor).CGColor)
let label10Style = NSParagraphStyle.defaultParagraphStyle().mutableCopy() as! NSMutableParagraphStyle
label10Style.alignment = NSTextAlignment.Left

let label10FontAttributes = [NSFontAttributeName: UIFont(name: "Helvetica", size: 12)!, NSForegroundColorAttributeName: ink, NSParagraphStyleAttributeName: label10Style]

let label10TextHeight: CGFloat = label10TextContent.boundingRectWithSize(CGSizeMake(label10Rect.width, CGFloat.infinity), options: NSStringDrawingOptions.UsesLineFragmentOrigin, attributes: label10FontAttributes, context: nil).size.height
CGContextSaveGState(context)
CGContextClipToRect(context, label10Rect);
label10TextContent.drawInRect(CGRectMake(label10Rect.minX, label10Rect.minY + (label10Rect.height - label10TextHeight) / 2, label10Rect.width, label10TextHeight), withAttributes: label10FontAttributes)
CGContextRestoreGState(context)
CGContextRestoreGState(context)



//// label11 Drawing
let label11Rect = CGRectMake(80, 20, 60, 40)
let label11Path = UIBezierPath(rect: label11Rect)
UIColor.grayColor().setFill()
label11Path.fill()
var label11TextContent = NSString(string: "Say \"hi\"\nthere")
CGContextSaveGState(context)
CGContextSetShadowWithColor(context, drop.shadowOffset, drop.shadowBlurRadius, (drop.shadowColor as! UIColor).CGColor)
let label11Style = NSParagraphStyle.defaultParagraphStyle().mutableCopy() as! NSMutableParagraphStyle
label11Style.alignment = NSTextAlignment.Right

let label11FontAttributes = [NSFontAttributeName: UIFont(name: "Helvetica", size: 12)!, NSForegroundColorAttributeName: ink, NSParagraphStyleAttributeName: label11Style]

let label11Inset: CGRect = CGRectInset(label11Rect, 4, 0)
let label11TextHeight: CGFloat = label11TextContent.boundingRectWithSize(CGSizeMake(label11Inset.width, CGFloat.infinity), options: NSStringDrawingOptions.UsesLineFragmentOrigin, attributes: label11FontAttributes, context: nil).size.height
let label11TextRect: CGRect = CGRectMake(label11Inset.minX, label11Inset.minY + (label11Inset.height - label11TextHeight) / 2, label11Inset.width, label11TextHeight)
CGContextSaveGState(context)
CGContextClipToRect(context, label11Inset);
label11TextContent.drawInRect(label11TextRect, withAttributes: label11FontAttributes)
CGContextRestoreGState(context)

////// label11 Text Inner Shadow
CGContextSaveGState(context)
CGContextClipToRect(context, label11Inset)
CGContextSetShadow(context, CGSizeMake(0, 0), 0)
CGContextSetAlpha(context, CGColorGetAlpha((glow.shadowColor as! UIColor).CGColor))
CGContextBeginTransparencyLayer(context, nil)
let label11OpaqueTextShadow = (glow.shadowColor as! UIColor).colorWithAlphaComponent(1)
CGContextSetShadowWithColor(context, glow.shadowOffset, glow.shadowBlurRadius, label11OpaqueTextShadow.CGColor)
CGContextSetBlendMode(context, kCGBlendModeSourceOut)
CGContextBeginTransparencyLayer(context, nil)

label11OpaqueTextShadow.setFill()

let label11InnerShadowFontAttributes = [NSFontAttributeName: UIFont(name: "Helvetica", size: 12)!, NSForegroundColorAttributeName: label11OpaqueTextShadow, NSParagraphStyleAttributeName: label11Style]
label11TextContent.drawInRect(label11TextRect, withAttributes: label11InnerShadowFontAttributes)

CGContextEndTransparencyLayer(context)
CGContextEndTransparencyLayer(context)
CGContextRestoreGState(context)


CGContextRestoreGState(context)



//// label12 Drawing
let label12Rect = CGRectMake(150, 20, 60, 40)
let label12Path = UIBezierPath(rect: label12Rect)
UIColor.grayColor().setFill()
label12Path.fill()
var label12TextContent = NSString(string: "Say \"hi\"\nthere")
CGContextSaveGState(context)
CGContextSetShadowWithColor(context, drop.shadowOffset, drop.shadowBlurRadius, (drop.shadowColor as! UIColor).CGColor)
let label12Style = NSParagraphStyle.defaultParagraphStyle().mutableCopy() as! NSMutableParagraphStyle
label12Style.alignment = NSTextAlignment.Center

let label12FontAttributes = [NSFontAttributeName: UIFont(name: "Helvetica", size: 12)!, NSForegroundColorAttributeName: ink, NSParagraphStyleAttributeName: label12Style]

let label12Inset: CGRect = CGRectInset(label12Rect, 4, -2)
let label12TextHeight: CGFloat = label12TextContent.boundingRectWithSize(CGSizeMake(label12Inset.width, CGFloat.infinity), options: NSStringDrawingOptions.UsesLineFragmentOrigin, attributes: label12FontAttributes, context: nil).size.height
CGContextSaveGState(context)
CGContextClipToRect(context, label12Inset);
label12TextContent.drawInRect(CGRectMake(label12Inset.minX, label12Inset.minY + (label12Inset.height - label12TextHeight) / 2, label12Inset.width, label12TextHeight), withAttributes: label12FontAttributes)
CGContextRestoreGState(context)
CGContextRestoreGState(context)



//// label20 Drawing
let label20Rect = CGRectMake(10, -30, 60, 40)
let label20Path = UIBezierPath(rect: label20Rect)
UIColor.grayColor().setFill()
label20Path.fill()
var label20TextContent = NSString(string: "Say \"hi\"\nthere")
let label20Style = NSParagraphStyle.defaultParagraphStyle().mutableCopy() as! NSMutableParagraphStyle
label20Style.alignment = NSTextAlignment.Left

let label20FontAttributes = [NSFontAttributeName: UIFont(name: "Helvetica", size: 12)!, NSForegroundColorAttributeName: ink, NSParagraphStyleAttributeName: label20Style]

let label20TextHeight: CGFloat = label20TextContent.boundingRectWithSize(CGSizeMake(label20Rect.width, CGFloat.infinity), options: NSStringDrawingOptions.UsesLineFragmentOrigin, attributes: label20FontAttributes, context: nil).size.height
CGContextSaveGState(context)
CGContextClipToRect(context, label20Rect);
label20TextContent.drawInRect(CGRectMake(label20Rect.minX, label20Rect.minY + label20Rect.height - label20TextHeight, label20Rect.width, label20TextHeight), withAttributes: label20FontAttributes)
CGContextRestoreGState(context)


//// label21 Drawing
let label21Rect = CGRectMake(80, -30, 60, 40)
let label21Path = UIBezierPath(rect: label21Rect)
UIColor.grayColor().setFill()
label21Path.fill()
var label21TextContent = NSString(string: "Say \"hi\"\nthere")
let label21Style = NSParagraphStyle.defaultParagraphStyle().mutableCopy() as! NSMutableParagraphStyle
label21Style.alignment = NSTextAlignment.Right

let label21FontAttributes = [NSFontAttributeName: UIFont(name: "Helvetica", size: 12)!, NSForegroundColorAttributeName: ink, NSParagraphStyleAttributeName: label21Style]

let label21Inset: CGRect = CGRectInset(label21Rect, 4, 0)
let label21TextHeight: CGFloat = label21TextContent.boundingRectWithSize(CGSizeMake(label21Inset.width, CGFloat.infinity), options: NSStringDrawingOptions.UsesLineFragmentOrigin, attributes: label21FontAttributes, context: nil).size.height
let label21TextRect: CGRect = CGRectMake(label21Inset.minX, label21Inset.minY + label21Inset.height - label21TextHeight, label21Inset.width, label21TextHeight)
CGContextSaveGState(context)
CGContextClipToRect(context, label21Inset);
label21TextContent.drawInRect(label21TextRect, withAttributes: label21FontAttributes)
CGContextRestoreGState(context)

////// label21 Text Inner Shadow
CGContextSaveGState(context)
CGContextClipToRect(context, label21Inset)
CGContextSetShadow(context, CGSizeMake(0, 0), 0)
CGContextSetAlpha(context, CGColorGetAlpha((glow.shadowColor as! UIColor).CGColor))
CGContextBeginTransparencyLayer(context, nil)
let label21OpaqueTextShadow = (glow.shadowColor as! UIColor).colorWithAlphaComponent(1)
CGContextSetShadowWithColor(context, glow.shadowOffset, glow.shadowBlurRadius, label21OpaqueTextShadow.CGColor)
CGContextSetBlendMode(context, kCGBlendModeSourceOut)
CGContextBeginTransparencyLayer(context, nil)

label21OpaqueTextShadow.setFill()

let label21InnerShadowFontAttributes = [NSFontAttributeName: UIFont(name: "Helvetica", size: 12)!, NSForegroundColorAttributeName: label21OpaqueTextShadow, NSParagraphStyleAttributeName: label21Style]
label21TextContent.drawInRect(label21TextRect, withAttributes: label21InnerShadowFontAttributes)

CGContextEndTransparencyLayer(context)
CGContextEndTransparencyLayer(context)
CGContextRestoreGState(context)




//// label22 Drawing
let label22Rect = CGRectMake(150, -30, 60, 40)
let label22Path = UIBezierPath(rect: label22Rect)
UIColor.grayColor().setFill()
label22Path.fill()
var label22TextContent = NSString(string: "Say \"hi\"\nthere")
let label22Style = NSParagraphStyle.defaultParagraphStyle().mutableCopy() as! NSMutableParagraphStyle
label22Style.alignment = NSTextAlignment.Center

let label22FontAttributes = [NSFontAttributeName: UIFont(name: "Helvetica", size: 12)!, NSForegroundColorAttributeName: ink, NSParagraphStyleAttributeName: label22Style]

let label22Inset: CGRect = CGRectInset(label22Rect, 4, -2)
let label22TextHeight: CGFloat = label22TextContent.boundingRectWithSize(CGSizeMake(label22Inset.width, CGFloat.infinity), options: NSStringDrawingOptions.UsesLineFragmentOrigin, attributes: label22FontAttributes, context: nil).size.height
CGContextSaveGState(context)
CGContextClipToRect(context, label22Inset);
label22TextContent.drawInRect(CGRectMake(label22Inset.minX, label22Inset.minY + label22Inset.height - label22TextHeight, label22Inset.width, label22TextHeight), withAttributes: label22FontAttributes)
CGContextRestoreGState(context)
