// The companion device's side of the link's payloads, built with GNUstep Base: reads keyed
// archives the application wrote and writes the replies a device sends.
//   wyrd_interop read FILE...   prints each archive's root object, one line per file
//   wyrd_interop write FOLDER   writes update_done.archive, unknown_stylebook.archive and
//                               device_info.archive
#import <Foundation/Foundation.h>

// Stands in for the device app's bytecode class: the symbol's bytes under "data".
@interface INKBytecode : NSObject <NSCoding>
{
    NSData *data;
}
@end

@implementation INKBytecode
- (id)initWithCoder:(NSCoder *)coder
{
    if ((self = [super init]))
        data = [[coder decodeObjectForKey:@"data"] retain];
    return self;
}
- (void)encodeWithCoder:(NSCoder *)coder
{
    [coder encodeObject:data forKey:@"data"];
}
- (void)dealloc
{
    [data release];
    [super dealloc];
}
- (NSData *)data
{
    return data;
}
@end

// A size value in the platform's archive layout: NS.special 2 and NS.sizeval, a string "{w, h}"
// held in the object's own record, not referenced. GNUstep Base 1.28 keeps NSValue otherwise
// (and crashes archiving a size), and its coders reference every string; so the class name
// NSValue maps to this class both ways, and the string goes straight into or out of the record
// the coder is working on (its _enc and _keyMap).
@interface WyrdSizeValue : NSObject <NSCoding>
{
    NSSize size;
}
+ (id)valueWithSize:(NSSize)size;
@end

@implementation WyrdSizeValue
+ (id)valueWithSize:(NSSize)aSize
{
    WyrdSizeValue *value = [[self new] autorelease];
    value->size = aSize;
    return value;
}
- (id)initWithCoder:(NSCoder *)coder
{
    double width = 0, height = 0;
    id text = [[coder valueForKey:@"_keyMap"] objectForKey:@"NS.sizeval"];
    if ([coder decodeIntForKey:@"NS.special"] != 2 || ![text isKindOfClass:[NSString class]]
        || sscanf([text UTF8String], "{%lf, %lf}", &width, &height) != 2) {
        [self release];
        [NSException raise:NSInvalidArchiveOperationException format:@"not a size value"];
    }
    [self release];
    return (id)[[NSValue valueWithSize:NSMakeSize(width, height)] retain];
}
- (void)encodeWithCoder:(NSCoder *)coder
{
    [coder encodeInt:2 forKey:@"NS.special"];
    [[coder valueForKey:@"_enc"] setObject:[NSString stringWithFormat:@"{%g, %g}", size.width, size.height]
                                    forKey:@"NS.sizeval"];
}
@end

// One line per object, keys sorted, so the caller compares texts.
static NSString *describe(id object)
{
    if (object == nil)
        return @"nil";
    if ([object isKindOfClass:[NSNull class]])
        return @"null";
    if ([object isKindOfClass:[NSString class]])
        return [NSString stringWithFormat:@"\"%@\"", object];
    if ([object isKindOfClass:[NSNumber class]]) {
        const char *type = [object objCType];
        if (strcmp(type, @encode(BOOL)) == 0 || strcmp(type, "B") == 0)
            return [object boolValue] ? @"true" : @"false";
        if (strcmp(type, @encode(double)) == 0 || strcmp(type, @encode(float)) == 0)
            return [NSString stringWithFormat:@"double:%g", [object doubleValue]];
        return [NSString stringWithFormat:@"integer:%lld", [object longLongValue]];
    }
    if ([object isKindOfClass:[NSValue class]] && strcmp([object objCType], @encode(NSSize)) == 0) {
        NSSize size = [object sizeValue];
        return [NSString stringWithFormat:@"size:%gx%g", size.width, size.height];
    }
    if ([object isKindOfClass:[NSData class]])
        return [NSString stringWithFormat:@"data:%@", object];
    if ([object isKindOfClass:[INKBytecode class]]) {
        NSMutableString *hex = [NSMutableString string];
        const unsigned char *bytes = [[object data] bytes];
        for (NSUInteger i = 0; i < [[object data] length]; i++)
            [hex appendFormat:@"%02x", bytes[i]];
        return [NSString stringWithFormat:@"INKBytecode(%@)", hex];
    }
    if ([object isKindOfClass:[NSArray class]]) {
        NSMutableArray *items = [NSMutableArray array];
        for (id item in object)
            [items addObject:describe(item)];
        return [NSString stringWithFormat:@"[%@]", [items componentsJoinedByString:@", "]];
    }
    if ([object isKindOfClass:[NSDictionary class]]) {
        NSMutableArray *items = [NSMutableArray array];
        for (id key in [[object allKeys] sortedArrayUsingSelector:@selector(compare:)])
            [items addObject:[NSString stringWithFormat:@"%@: %@", describe(key), describe([object objectForKey:key])]];
        return [NSString stringWithFormat:@"{%@}", [items componentsJoinedByString:@", "]];
    }
    return [NSString stringWithFormat:@"unexpected %@", NSStringFromClass([object class])];
}

int main(int argc, char **argv)
{
    NSAutoreleasePool *pool = [NSAutoreleasePool new];
    int status = 0;
    [NSKeyedUnarchiver setClass:[WyrdSizeValue class] forClassName:@"NSValue"];
    [NSKeyedArchiver setClassName:@"NSValue" forClass:[WyrdSizeValue class]];
    if (argc >= 3 && strcmp(argv[1], "read") == 0) {
        for (int i = 2; i < argc; i++) {
            NSData *payload = [NSData dataWithContentsOfFile:[NSString stringWithUTF8String:argv[i]]];
            id object = nil;
            NS_DURING
                object = [NSKeyedUnarchiver unarchiveObjectWithData:payload];
            NS_HANDLER
                fprintf(stderr, "%s: %s\n", argv[i], [[localException reason] UTF8String]);
                status = 1;
            NS_ENDHANDLER
            printf("%s\n", [describe(object) UTF8String]);
        }
    } else if (argc == 3 && strcmp(argv[1], "write") == 0) {
        NSString *folder = [NSString stringWithUTF8String:argv[2]];
        NSDictionary *replies = [NSDictionary dictionaryWithObjectsAndKeys:
            [NSDictionary dictionaryWithObject:@"update done" forKey:@"messageType"], @"update_done",
            @"unknown stylebook", @"unknown_stylebook",
            [NSDictionary dictionaryWithObjectsAndKeys:
                @"Device", @"name",
                [WyrdSizeValue valueWithSize:NSMakeSize(320, 480)], @"screenSize",
                [NSNumber numberWithDouble:2], @"scale",
                [NSNumber numberWithBool:YES], @"retina",
                [NSArray arrayWithObjects:@"a", [NSNull null], nil], @"list", nil], @"device_info", nil];
        for (NSString *name in replies) {
            NSData *archive = [NSKeyedArchiver archivedDataWithRootObject:[replies objectForKey:name]];
            if (![archive writeToFile:[folder stringByAppendingPathComponent:[name stringByAppendingString:@".archive"]]
                           atomically:YES])
                status = 1;
        }
    } else {
        fprintf(stderr, "usage: wyrd_interop read FILE... | write FOLDER\n");
        status = 2;
    }
    [pool release];
    return status;
}
