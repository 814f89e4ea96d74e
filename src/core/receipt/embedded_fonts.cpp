#include "receipt/embedded_fonts.h"

#include <hpdf_doc.h>
#include <hpdf_fontdef.h>

#include <QChar>
#include <QDir>
#include <QFileInfo>

#include "receipt/arabic_shaping.h"
#include "reporting/log_service.h"

namespace tarvo {
namespace {

// A receipt holds a few hundred distinct foreign words at most; a station open for weeks, more.
constexpr qsizetype cacheLimit = 4096;

struct Family {
    const char *regular;
    const char *bold;
    int ttcIndex;
    const char *package;
};

// The painted receipts' families (FontFallback::families), in the same order, as Debian installs them.
constexpr Family families[] = {
    {"dejavu/DejaVuSans.ttf", "dejavu/DejaVuSans-Bold.ttf", -1, "fonts-dejavu-core"},
    {"noto/NotoSans-Regular.ttf", "noto/NotoSans-Bold.ttf", -1, "fonts-noto-core"},
    {"noto/NotoSansArabic-Regular.ttf", "noto/NotoSansArabic-Bold.ttf", -1, "fonts-noto-core"},
    {"noto/NotoSansHebrew-Regular.ttf", "noto/NotoSansHebrew-Bold.ttf", -1, "fonts-noto-core"},
    {"noto/NotoSansDevanagari-Regular.ttf", "noto/NotoSansDevanagari-Bold.ttf", -1, "fonts-noto-core"},
    {"noto/NotoSansThai-Regular.ttf", "noto/NotoSansThai-Bold.ttf", -1, "fonts-noto-core"},
    // No bold face: bold Chinese is drawn regular, as the painted receipts draw it.
    {"wqy/wqy-microhei.ttc", "wqy/wqy-microhei.ttc", 0, "fonts-wqy-microhei"},
};

bool isRightToLeft(QChar c) {
    return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
}

} // namespace

struct EmbeddedFonts::Loaded {
    struct DocDeleter {
        void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
    };
    // A document never written: it only reads the fonts' character maps and widths.
    std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, DocDeleter> doc;
    std::vector<std::optional<HPDF_FontDef>> definitions; ///< none until tried; null when unusable
};

EmbeddedFonts::EmbeddedFonts(const QString &directory)
    : m_loaded(std::make_unique<Loaded>()) {
    const QDir dir(directory);
    for (const Family &family : families) {
        m_files.append({dir.filePath(QString::fromLatin1(family.regular)), family.ttcIndex,
                        QString::fromLatin1(family.package)});
        m_files.append({dir.filePath(QString::fromLatin1(family.bold)), family.ttcIndex,
                        QString::fromLatin1(family.package)});
    }
    m_loaded->definitions.resize(static_cast<size_t>(m_files.size()));
}

EmbeddedFonts::~EmbeddedFonts() = default;

std::shared_ptr<EmbeddedFonts> EmbeddedFonts::shared() {
    static const std::shared_ptr<EmbeddedFonts> fonts = [] {
        const QString directory = qEnvironmentVariable("TARVO_FONT_DIR");
        return std::make_shared<EmbeddedFonts>(directory.isEmpty() ? defaultDirectory() : directory);
    }();
    return fonts;
}

QString EmbeddedFonts::defaultDirectory() {
    return QStringLiteral("/usr/share/fonts/truetype");
}

std::optional<double> EmbeddedFonts::width(QStringView text, const TextStyle &style) {
    const std::optional<Placed> placed = place(text, style.face);
    if (!placed)
        return std::nullopt;
    return placed->width * style.size / 1000.0;
}

std::optional<EmbeddedFonts::Placed> EmbeddedFonts::place(QStringView text, TextStyle::Face face) {
    const std::lock_guard lock(m_mutex);
    QHash<QString, Placed> &cache = face == TextStyle::Face::Bold ? m_bold : m_regular;
    const QString key = text.toString();
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() >= cacheLimit)
            cache.clear();
        it = cache.insert(key, placeUncached(key, face));
    }
    if (it->font < 0)
        return std::nullopt;
    return *it;
}

void EmbeddedFonts::closeFonts() {
    const std::lock_guard lock(m_mutex);
    // A font that could not be read stays known as such: the log names it once.
    for (std::optional<HPDF_FontDef> &definition : m_loaded->definitions) {
        if (definition && *definition)
            definition.reset();
    }
    m_loaded->doc.reset();
}

EmbeddedFonts::File EmbeddedFonts::file(int font) const {
    return m_files.value(font);
}

EmbeddedFonts::Placed EmbeddedFonts::placeUncached(const QString &text, TextStyle::Face face) {
    // Right-to-left text comes in reading order, one word of a joining script or one letter of
    // another; libharu draws from the left, glyph by glyph.
    const bool rightToLeft = std::any_of(text.begin(), text.end(), isRightToLeft);
    const QString drawn = rightToLeft ? ArabicShaping::visual(text) : text;
    const int offset = face == TextStyle::Face::Bold ? 1 : 0;
    for (int font = offset; font < m_files.size(); font += 2) {
        const HPDF_FontDef definition = this->definition(font);
        if (!definition)
            continue;
        double width = 0;
        bool all = true;
        for (const QChar c : drawn) {
            // libharu maps characters of the Basic Multilingual Plane only.
            if (c.isSurrogate() || HPDF_TTFontDef_GetGlyphid(definition, c.unicode()) == 0) {
                all = false;
                break;
            }
            width += HPDF_TTFontDef_GetCharWidth(definition, c.unicode());
        }
        if (all)
            return {font, drawn, width};
    }
    return {};
}

HPDF_FontDef EmbeddedFonts::definition(int font) {
    std::optional<HPDF_FontDef> &definition = m_loaded->definitions[static_cast<size_t>(font)];
    if (definition)
        return *definition;
    definition = nullptr;
    const File &f = m_files.at(font);
    // A family without a bold face names its regular file twice: libharu takes a font once.
    for (int earlier = 0; earlier < font; ++earlier) {
        if (m_files.at(earlier).path == f.path && m_files.at(earlier).ttcIndex == f.ttcIndex) {
            definition = this->definition(earlier);
            return *definition;
        }
    }
    if (!m_loaded->doc) {
        m_loaded->doc.reset(HPDF_New(nullptr, nullptr));
        if (!m_loaded->doc)
            return nullptr;
        HPDF_UseUTFEncodings(m_loaded->doc.get());
    }
    HPDF_Doc doc = m_loaded->doc.get();
    const QByteArray path = QFile::encodeName(f.path);
    const char *name =
        f.ttcIndex < 0 ? HPDF_LoadTTFontFromFile(doc, path.constData(), HPDF_FALSE)
                       : HPDF_LoadTTFontFromFile2(doc, path.constData(), HPDF_UINT(f.ttcIndex), HPDF_FALSE);
    if (name)
        definition = HPDF_GetFontDef(doc, name);
    if (!*definition) {
        HPDF_ResetError(doc);
        // Once for each file: a receipt after this one draws boxes for the same text, silently.
        LogService::save(
            QStringLiteral("Receipt font %1 %2 (package %3): text only it can draw prints as boxes")
                .arg(f.path,
                     QFileInfo::exists(f.path) ? QStringLiteral("cannot be read")
                                               : QStringLiteral("is missing"),
                     f.package));
    }
    return *definition;
}

} // namespace tarvo
