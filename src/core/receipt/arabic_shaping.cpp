#include "receipt/arabic_shaping.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include <QChar>

namespace tarvo {
namespace {

enum class Joining { None, Right, Dual, Causing };

// A letter's presentation forms, in Unicode's order: isolated, final, initial, medial. A letter
// that joins only to the one before it (right-joining) has the first two.
struct Forms {
    char16_t letter;
    Joining joining;
    char16_t isolated;
};

// Arabic Presentation Forms-B for the basic letters, and Forms-A for the Persian and Urdu letters
// a name or street is likely to hold.
constexpr std::array forms{
    Forms{0x0621, Joining::None, 0xFE80},    Forms{0x0622, Joining::Right, 0xFE81},
    Forms{0x0623, Joining::Right, 0xFE83},   Forms{0x0624, Joining::Right, 0xFE85},
    Forms{0x0625, Joining::Right, 0xFE87},   Forms{0x0626, Joining::Dual, 0xFE89},
    Forms{0x0627, Joining::Right, 0xFE8D},   Forms{0x0628, Joining::Dual, 0xFE8F},
    Forms{0x0629, Joining::Right, 0xFE93},   Forms{0x062A, Joining::Dual, 0xFE95},
    Forms{0x062B, Joining::Dual, 0xFE99},    Forms{0x062C, Joining::Dual, 0xFE9D},
    Forms{0x062D, Joining::Dual, 0xFEA1},    Forms{0x062E, Joining::Dual, 0xFEA5},
    Forms{0x062F, Joining::Right, 0xFEA9},   Forms{0x0630, Joining::Right, 0xFEAB},
    Forms{0x0631, Joining::Right, 0xFEAD},   Forms{0x0632, Joining::Right, 0xFEAF},
    Forms{0x0633, Joining::Dual, 0xFEB1},    Forms{0x0634, Joining::Dual, 0xFEB5},
    Forms{0x0635, Joining::Dual, 0xFEB9},    Forms{0x0636, Joining::Dual, 0xFEBD},
    Forms{0x0637, Joining::Dual, 0xFEC1},    Forms{0x0638, Joining::Dual, 0xFEC5},
    Forms{0x0639, Joining::Dual, 0xFEC9},    Forms{0x063A, Joining::Dual, 0xFECD},
    Forms{0x0640, Joining::Causing, 0x0640}, Forms{0x0641, Joining::Dual, 0xFED1},
    Forms{0x0642, Joining::Dual, 0xFED5},    Forms{0x0643, Joining::Dual, 0xFED9},
    Forms{0x0644, Joining::Dual, 0xFEDD},    Forms{0x0645, Joining::Dual, 0xFEE1},
    Forms{0x0646, Joining::Dual, 0xFEE5},    Forms{0x0647, Joining::Dual, 0xFEE9},
    Forms{0x0648, Joining::Right, 0xFEED},   Forms{0x0649, Joining::Right, 0xFEEF},
    Forms{0x064A, Joining::Dual, 0xFEF1},    Forms{0x0671, Joining::Right, 0xFB50},
    Forms{0x067E, Joining::Dual, 0xFB56},    Forms{0x0686, Joining::Dual, 0xFB7A},
    Forms{0x0698, Joining::Right, 0xFB8A},   Forms{0x06A9, Joining::Dual, 0xFB8E},
    Forms{0x06AF, Joining::Dual, 0xFB92},    Forms{0x06CC, Joining::Dual, 0xFBFC},
};

std::optional<Forms> formsOf(char16_t c) {
    const auto it = std::lower_bound(forms.begin(), forms.end(), c,
                                     [](const Forms &f, char16_t l) { return f.letter < l; });
    if (it == forms.end() || it->letter != c)
        return std::nullopt;
    return *it;
}

// Marks ride on the letter before them and are skipped when deciding how letters join.
bool isTransparent(QChar c) {
    return c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_Enclosing ||
           c.category() == QChar::Mark_SpacingCombining;
}

bool isDigit(QChar c) {
    return c.category() == QChar::Number_DecimalDigit;
}

// Lam followed by an alef is one ligature: isolated form for each alef, the final form one above.
std::optional<char16_t> lamAlef(char16_t alef) {
    switch (alef) {
    case 0x0622:
        return 0xFEF5;
    case 0x0623:
        return 0xFEF7;
    case 0x0625:
        return 0xFEF9;
    case 0x0627:
        return 0xFEFB;
    default:
        return std::nullopt;
    }
}

Joining joiningOf(QChar c) {
    const std::optional<Forms> f = formsOf(c.unicode());
    return f ? f->joining : Joining::None;
}

bool joinsForward(Joining j) {
    return j == Joining::Dual || j == Joining::Causing;
}

} // namespace

bool ArabicShaping::hasJoiningLetters(QStringView word) {
    return std::any_of(word.begin(), word.end(), [](QChar c) { return formsOf(c.unicode()).has_value(); });
}

QString ArabicShaping::visual(QStringView word) {
    // Clusters in reading order: a letter (or a lam-alef, or a run of digits) and the marks on it.
    std::vector<QString> clusters;
    std::vector<qsizetype> letters; // indexes of the letters that take part in joining
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (!isTransparent(word[i]))
            letters.push_back(i);
    }
    const auto joiningAt = [&](size_t n) {
        return n < letters.size() ? joiningOf(word[letters[n]]) : Joining::None;
    };

    for (size_t n = 0; n < letters.size(); ++n) {
        const qsizetype at = letters[n];
        const QChar c = word[at];
        const bool joinsBefore = n > 0 && joinsForward(joiningAt(n - 1)) && joiningAt(n) != Joining::None;
        QString cluster;
        if (isDigit(c) && !clusters.empty() && n > 0 && isDigit(word[letters[n - 1]]) &&
            letters[n - 1] == at - 1) {
            clusters.back().append(c);
            continue;
        }
        const std::optional<Forms> f = formsOf(c.unicode());
        const std::optional<char16_t> ligature = c.unicode() == 0x0644 && n + 1 < letters.size()
                                                     ? lamAlef(word[letters[n + 1]].unicode())
                                                     : std::nullopt;
        if (ligature) {
            cluster.append(QChar(char16_t(*ligature + (joinsBefore ? 1 : 0))));
            // The marks on the lam, then the alef's.
            for (qsizetype m = at + 1; m < letters[n + 1]; ++m)
                cluster.append(word[m]);
            ++n;
        } else if (f && f->joining != Joining::Causing) {
            const bool joinsAfter = joinsForward(f->joining) && joiningAt(n + 1) != Joining::None;
            const int form = joinsBefore ? (joinsAfter ? 3 : 1) : (joinsAfter ? 2 : 0);
            cluster.append(QChar(char16_t(f->isolated + form)));
        } else {
            cluster.append(c);
        }
        const qsizetype marksEnd = n + 1 < letters.size() ? letters[n + 1] : word.size();
        for (qsizetype m = letters[n] + 1; m < marksEnd; ++m)
            cluster.append(word[m]);
        clusters.push_back(cluster);
    }
    // Marks before any letter have nothing to ride on: they go first, drawn last.
    QString drawn;
    drawn.reserve(word.size());
    for (auto it = clusters.rbegin(); it != clusters.rend(); ++it)
        drawn.append(*it);
    for (qsizetype i = 0; i < (letters.empty() ? word.size() : letters.front()); ++i)
        drawn.append(word[i]);
    return drawn;
}

} // namespace tarvo
