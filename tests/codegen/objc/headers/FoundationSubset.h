// The part of Foundation that generated drawing code calls on both platforms, declared as the
// platform declares it.
#pragma once
#include "CoreGraphicsSubset.h"

@interface NSObject
+ (instancetype)alloc;
- (instancetype)init;
- (instancetype)retain;
- (oneway void)release;
- (instancetype)autorelease;
@end
@interface NSString : NSObject
@property (readonly) NSUInteger length;
@end
@interface NSArray : NSObject
+ (instancetype)arrayWithObjects:(const id[])objects count:(NSUInteger)count;
@end
@interface NSDictionary : NSObject
+ (instancetype)dictionaryWithObjects:(const id[])objects forKeys:(const id[])keys count:(NSUInteger)count;
@end

