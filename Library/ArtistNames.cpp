// SPDX-License-Identifier: GPL-3.0-or-later
#include "Library/ArtistNames.h"

#include <QRegularExpression>

namespace ArtistNames {

QString key(const QString& name)
{
    // Compatibility decomposition also folds full-width letters and ligatures; the marks it
    // splits off are dropped as the type-ahead drops them.
    const QString decomposed = name.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    bool pendingSpace = false;
    for (const QChar ch : decomposed) {
        if (ch.category() == QChar::Mark_NonSpacing)
            continue;
        if (ch.isSpace() || ch.category() == QChar::Other_Control) {
            pendingSpace = !folded.isEmpty();
            continue;
        }
        if (pendingSpace) {
            folded.append(QLatin1Char(' '));
            pendingSpace = false;
        }
        if (ch == QLatin1Char('&')) {
            // "Belle & Sebastian" and "Belle and Sebastian", with or without spaces around.
            if (!folded.isEmpty() && !folded.endsWith(QLatin1Char(' ')))
                folded.append(QLatin1Char(' '));
            folded.append(QLatin1String("and"));
            pendingSpace = true;
            continue;
        }
        folded.append(ch);
    }
    folded = folded.toCaseFolded();
    if (folded.startsWith(QLatin1String("the ")) && folded.size() > 4)
        folded.remove(0, 4);
    return folded;
}

namespace {

// "feat.", "ft.", "featuring", "with" is left out: too many band names hold it.
const QRegularExpression& featuring()
{
    static const QRegularExpression expression(
        QStringLiteral(R"(\s*[\(\[]?\s*\b(?:feat\.?|ft\.|featuring)\s+)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return expression;
}

const QRegularExpression& joiners()
{
    static const QRegularExpression expression(
        QStringLiteral(R"(\s*(?:,|&|\s+and\s+|\s+x\s+|\s+vs\.?\s+|\s*/\s*)\s*)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return expression;
}

QString trimmedCredit(QString credit)
{
    credit = credit.trimmed();
    // A featured credit written "(feat. X)" leaves its closing bracket behind.
    while (credit.endsWith(QLatin1Char(')')) || credit.endsWith(QLatin1Char(']')))
        credit.chop(1);
    return credit.trimmed();
}

} // namespace

QStringList creditedKeys(const QString& credit, const std::function<bool(const QString&)>& isKnownName)
{
    QStringList keys;
    const auto add = [&keys](const QString& name) {
        const QString k = key(name);
        if (!k.isEmpty() && !keys.contains(k))
            keys.append(k);
    };
    add(credit);
    const QStringList credits = credit.split(featuring(), Qt::SkipEmptyParts);
    for (const QString& part : credits) {
        const QString name = trimmedCredit(part);
        add(name);
        if (isKnownName && isKnownName(key(name)))
            continue;
        const QStringList names = name.split(joiners(), Qt::SkipEmptyParts);
        if (names.size() > 1) {
            for (const QString& one : names)
                add(trimmedCredit(one));
        }
    }
    return keys;
}

} // namespace ArtistNames
