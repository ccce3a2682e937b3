/*
 * Implements the colour helpers: Lighten and Darken both clamp a shift of the HSV value, IsDark
 * thresholds GetBrightness, fromHex turns transparency into alpha, and IsReducedMotion messages
 * the Objective-C runtime on macOS or asks System elsewhere.
 */
#include "TesselColors.h"

#include "System.h"

#include <algorithm>

#ifdef Q_OS_MACOS
#include "Errors.h"

#include <dlfcn.h>
#include <objc/message.h>
#include <objc/runtime.h>
#endif

namespace {

QColor shiftValue(const QColor& color, double delta) {
    const QColor hsv = color.toHsv();
    // Clamped at the ends: a value of 0.9 lightened by 45 reaches 1.35 and stays at 1.0.
    const double value = std::clamp(hsv.valueF() + delta, 0.0, 1.0);
    return QColor::fromHsvF(hsv.hsvHueF(), hsv.hsvSaturationF(), float(value), hsv.alphaF())
        .toRgb();
}

} // namespace

QColor TesselColors::Lighten(const QColor& color, double percent) {
    return shiftValue(color, percent / 100.0);
}

QColor TesselColors::Darken(const QColor& color, double percent) {
    return shiftValue(color, -percent / 100.0);
}

double TesselColors::GetBrightness(const QColor& color) {
    const QColor rgb = color.toRgb();
    // The weights sum to 1000, so pure red scores 76.245 and white exactly 255.
    const int weighted = rgb.red() * 299 + rgb.green() * 587 + rgb.blue() * 114;
    return weighted / 1000.0;
}

bool TesselColors::IsDark(const QColor& color) {
    return GetBrightness(color) < 128.0;
}

QColor TesselColors::fromHex(quint32 rrggbb, int transparency) {
    QColor color(QRgb(rrggbb & 0xFFFFFFu));
    // Transparency 0 gives alpha 255 and 64 gives 191; values outside 0 to 255 are clamped first.
    color.setAlpha(255 - std::clamp(transparency, 0, 255));
    return color;
}

#ifdef Q_OS_MACOS

bool TesselColors::MacOS::IsReducedMotion() {
    // Looked up by name at run time so the kit needs no Objective-C compiler or AppKit headers.
    using ClassFromString = Class (*)(id);
    // Static, so the framework is opened once per process; a failed open stays null and every call
    // then throws.
    static void* foundation = dlopen("/System/Library/Frameworks/Foundation.framework/Foundation",
                                     RTLD_LAZY | RTLD_LOCAL);
    const auto classFromString =
        foundation ? reinterpret_cast<ClassFromString>(dlsym(foundation, "NSClassFromString"))
                   : nullptr;
    if (!classFromString)
        throw RuntimeError(QStringLiteral("NSClassFromString was not found in Foundation"));

    // objc_msgSend is cast to each message's exact signature before it is called.
    const auto message = reinterpret_cast<id (*)(id, SEL)>(objc_msgSend);
    const auto cString = reinterpret_cast<id (*)(id, SEL, const char*)>(objc_msgSend);
    const id name = cString(reinterpret_cast<id>(objc_getClass("NSString")),
                            sel_registerName("stringWithUTF8String:"), "NSWorkspace");
    const Class workspaceClass = classFromString(name);
    // Without an NSWorkspace class the answer is false.
    if (!workspaceClass)
        return false;
    const id workspace =
        message(reinterpret_cast<id>(workspaceClass), sel_registerName("sharedWorkspace"));
    const auto flag = reinterpret_cast<BOOL (*)(id, SEL)>(objc_msgSend);
    return flag(workspace, sel_registerName("accessibilityDisplayShouldReduceMotion"));
}

#else

bool TesselColors::MacOS::IsReducedMotion() {
    return System::instance().isReducedMotion();
}

#endif
