#pragma once

#include <QFont>
#include <QStringList>

// Line breaking for short texts shown large (a secret on its card): as few lines as plain
// wrapping needs, but of even length, so the last line is no widow of one or two
// characters; breaks after punctuation or a space are preferred to breaks inside a phrase.
class TextLayout {
  public:
    // The lines of the text within the width. Paragraphs (line feeds) stay apart; a piece
    // that cannot be broken and is wider than the width stands on a line of its own.
    static QStringList balancedLines(const QString& text, const QFont& font, double width);
    // The lines that plain greedy wrapping gives, for comparison.
    static QStringList greedyLines(const QString& text, const QFont& font, double width);
};
