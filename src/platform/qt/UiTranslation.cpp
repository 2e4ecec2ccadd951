/*
 * Translates the program's Japanese texts through Qt's translator: installUiTranslation loads the
 * built-in English catalogue unless the locale is Japanese, and uiText looks a text up whole in
 * the plimbo context, then tries a few label patterns with numbers in them. A matching pattern has
 * its source text translated and its markers filled with the captured numbers, so one catalogue
 * entry serves every number.
 */
#include "platform/qt/UiTranslation.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTranslator>

#include <array>
#include <cstddef>
#include <optional>

namespace plimbo::platform::qt {

// The compiled English translation (translations/plimbo_en.ts).
extern const unsigned char kEnglishTranslation[];
extern const std::size_t kEnglishTranslationSize;

namespace {

QString translate(const char* source) {
    return QCoreApplication::translate(kUiTextContext, source);
}

// A label with numbers in it: the pattern's translation with the numbers put
// back, or nothing when `text` is no such label.
std::optional<QString> translatePattern(const QString& text) {
    struct Pattern {
        const char* expression;
        const char* source;  // the pattern as it stands in the translation
    };
    static const std::array<Pattern, 4> kPatterns{{
        {"^([0-9.]+)倍\\(([0-9]+)×([0-9]+)\\)$", "%1倍(%2×%3)"},
        {"^画面いっぱい\\(([0-9]+)×([0-9]+)\\)$", "画面いっぱい(%1×%2)"},
        {"^([0-9]+)倍$", "%1倍"},
        {"^メッセージを設定するアクションがありません: id=(-?[0-9]+)$",
         "メッセージを設定するアクションがありません: id=%1"},
    }};
    for (const Pattern& pattern : kPatterns) {
        const QRegularExpressionMatch match =
            QRegularExpression(QString::fromUtf8(pattern.expression)).match(text);
        if (!match.hasMatch()) {
            continue;
        }
        QString result = translate(pattern.source);
        // Each arg() fills the lowest-numbered marker left, so captures fill %1, %2 and %3 in
        // order; a match of the third pattern capturing 4 gets the translation of "%1倍" with 4 in
        // place of %1.
        for (int i = 1; i <= match.lastCapturedIndex(); ++i) {
            result = result.arg(match.captured(i));
        }
        return result;
    }
    return std::nullopt;
}

}  // namespace

bool installUiTranslation(QCoreApplication& application, const QLocale& locale) {
    if (locale.language() == QLocale::Japanese) {
        return true;
    }
    // The application owns the translator; only a failed load deletes it here.
    auto* translator = new QTranslator(&application);
    if (!translator->load(kEnglishTranslation, static_cast<int>(kEnglishTranslationSize))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

QString uiText(const std::string& utf8) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // Without a translator the lookup returns the source itself, so under a Japanese locale a
    // pattern rebuilds the original text.
    const QString translated = translate(utf8.c_str());
    if (translated != text) {
        return translated;
    }
    return translatePattern(text).value_or(text);
}

}  // namespace plimbo::platform::qt
