/*
 * Derives the receipt's text style from the setting's bold flag and font size.
 */
#include "receipt/text_style.h"

#include "models/printer_setting.h"

namespace tarvo {

TextStyle TextStyle::receipt(const PrinterSetting &setting) {
    return {setting.fontBold ? Face::Bold : Face::Regular, setting.fontSize};
}

} // namespace tarvo
