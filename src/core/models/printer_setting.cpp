/*
 * Turns print settings into JSON and back, checking them as it reads. fromMap takes its values
 * through member, which returns one of the right type or throws, so a setting comes back whole or
 * not at all. toMap leaves out the optional keys at their defaults, and fromMap fills those
 * defaults in again.
 */
#include "models/printer_setting.h"

#include "errors.h"

namespace tarvo {
namespace {

// The type test comes as a pointer to a Json member function, so one helper serves every key. The
// reference returned points into map and must not outlive it.
const Json &member(const Json &map, const char *key, bool (Json::*hasType)() const noexcept,
                   const char *typeName) {
    const auto it = map.find(key);
    if (it == map.end())
        throw TypeError(QStringLiteral("print settings without \"%1\"").arg(QLatin1String(key)));
    if (!((*it).*hasType)())
        throw TypeError(QStringLiteral("print settings: \"%1\" must be %2")
                            .arg(QLatin1String(key), QLatin1String(typeName)));
    return *it;
}

} // namespace

PrinterSetting PrinterSetting::fromMap(const Json &map) {
    if (!map.is_object())
        throw TypeError(QStringLiteral("print settings: \"printerSetting\" must be an object"));
    PrinterSetting setting;
    setting.fontSize = member(map, "fontSize", &Json::is_number_float, "a real number").get<double>();
    setting.pageFormat = jsonString(member(map, "pageFormat", &Json::is_string, "a string"));
    setting.copies = member(map, "copies", &Json::is_number_float, "a real number").get<double>();
    setting.showUnderLine = member(map, "showUnderLine", &Json::is_boolean, "true or false").get<bool>();
    setting.fontBold = member(map, "fontBold", &Json::is_boolean, "true or false").get<bool>();
    // An absent key keeps the default, but a present null fails the type check and throws.
    if (map.contains("fitPageToReceipt"))
        setting.fitPageToReceipt =
            member(map, "fitPageToReceipt", &Json::is_boolean, "true or false").get<bool>();
    if (map.contains("headDots")) {
        const Json &dots = member(map, "headDots", &Json::is_number_integer, "a whole number");
        // Whole bytes of dots, as a raster row is sent.
        if (dots.get<long long>() < 0 || dots.get<long long>() > maxHeadDots ||
            dots.get<long long>() % 8 != 0)
            throw TypeError(QStringLiteral("print settings: \"headDots\" must be a multiple of 8 up to %1")
                                .arg(maxHeadDots));
        // The range was checked as long long, so narrowing loses nothing: 576 passes, while 580
        // leaves a remainder of 4 and throws.
        setting.headDots = dots.get<int>();
    }
    return setting;
}

Json PrinterSetting::toMap() const {
    Json map = Json::object();
    // Stays a floating-point value even when whole, as fromMap demands.
    map["fontSize"] = fontSize;
    map["pageFormat"] = pageFormat.toStdString();
    map["copies"] = copies;
    map["showUnderLine"] = showUnderLine;
    map["fontBold"] = fontBold;
    if (fitPageToReceipt)
        map["fitPageToReceipt"] = true;
    if (headDots > 0)
        map["headDots"] = headDots;
    return map;
}

} // namespace tarvo
