#import <Foundation/Foundation.h>
#import "Note.h"

NS_ASSUME_NONNULL_BEGIN

@interface Note : NSObject <NSCopying>
@property (nonatomic, copy) NSString *title;
@property (nonatomic, assign, readonly) NSInteger wordCount;
- (instancetype)initWithTitle:(NSString *)title NS_DESIGNATED_INITIALIZER;
+ (nullable Note *)noteFromDictionary:(NSDictionary<NSString *, id> *)dict;
@end

@implementation Note

- (instancetype)initWithTitle:(NSString *)title {
    if ((self = [super init])) {
        _title = [title copy];
    }
    return self;
}

- (id)copyWithZone:(nullable NSZone *)zone {
    return [[Note allocWithZone:zone] initWithTitle:self.title];
}

+ (nullable Note *)noteFromDictionary:(NSDictionary *)dict {
    NSString *t = dict[@"title"] ?: @"Untitled";
    NSArray *items = @[@1, @2.5, @YES];
    dispatch_async(dispatch_get_main_queue(), ^{
        NSLog(@"Loaded %@ with %lu items", t, (unsigned long)items.count);
    });
    return [[self alloc] initWithTitle:t];
}

@end

NS_ASSUME_NONNULL_END
