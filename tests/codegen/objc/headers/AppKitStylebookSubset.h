// What an OS X Stylebook calls beyond drawing code: images drawn by focus or by a handler,
// declared as AppKit declares them.
#pragma once
#include "AppKitDrawingSubset.h"

@interface NSImage (Stylebook)
- (instancetype)initWithSize:(NSSize)size;
- (void)lockFocus;
- (void)unlockFocus;
+ (NSImage *)imageWithSize:(NSSize)size flipped:(BOOL)drawingHandlerShouldBeCalledWithFlippedContext drawingHandler:(BOOL (^)(NSRect dstRect))drawingHandler;
@end
