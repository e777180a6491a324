#include "toolkit/art/TextLayout.h"

#include <QCache>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <limits>
#include <vector>

namespace {

// What lies between two break opportunities.
struct Piece {
    QString text;
    double width;      // with its trailing spaces
    double bareWidth;  // without them, as it ends a line
};

// Without a dictionary the phrases of a Chinese text are guessed: a break after punctuation
// or a space is free, after a particle or before a pronoun or a linking word half the price
// of one inside a phrase.
const QString kParticles = QStringLiteral("的了着过吧呢吗啊呀哦嘛");
const QString kPhraseStarts = QStringLiteral("我你她他但而却也就还都又很和");

double breakPrice(const Piece& before, const Piece& after) {
    const QString& end = before.text;
    for (auto it = end.crbegin(); it != end.crend(); ++it) {
        if (it->isSpace()) return 0;
        if (it->isPunct() || it->category() == QChar::Symbol_Other) return 0;
        if (kParticles.contains(*it)) return 0.5;
        break;
    }
    if (!after.text.isEmpty() && kPhraseStarts.contains(after.text.front())) return 0.5;
    return 1;
}

std::vector<Piece> piecesOf(const QString& paragraph, const QFontMetricsF& metrics) {
    std::vector<Piece> pieces;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, paragraph);
    int start = 0;
    while (finder.toNextBoundary() != -1) {
        const int end = static_cast<int>(finder.position());
        if (end <= start) continue;
        const QString text = paragraph.mid(start, end - start);
        int bare = static_cast<int>(text.size());
        while (bare > 0 && text.at(bare - 1).isSpace())
            --bare;
        pieces.push_back(
            {text, metrics.horizontalAdvance(text), metrics.horizontalAdvance(text.left(bare))});
        start = end;
    }
    return pieces;
}

// Width of pieces [from, to) set on one line.
double lineWidth(const std::vector<Piece>& pieces, const std::vector<double>& prefix,
                 std::size_t from, std::size_t to) {
    return prefix[to - 1] - prefix[from] + pieces[to - 1].bareWidth;
}

QString joined(const std::vector<Piece>& pieces, std::size_t from, std::size_t to) {
    QString line;
    for (std::size_t i = from; i < to; ++i)
        line += pieces[i].text;
    return line.trimmed();
}

// Where greedy wrapping starts each line.
std::vector<std::size_t> greedyStarts(const std::vector<Piece>& pieces,
                                      const std::vector<double>& prefix, double width) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 1; i < pieces.size(); ++i)
        if (lineWidth(pieces, prefix, starts.back(), i + 1) > width) starts.push_back(i);
    return starts;
}

// The same number of lines as greedy wrapping, with the least spread of line widths; a
// break inside a phrase costs as much as two lines a quarter of the width longer and shorter
// than even.
std::vector<std::size_t> balancedStarts(const std::vector<Piece>& pieces,
                                        const std::vector<double>& prefix, double width,
                                        std::size_t lines) {
    const std::size_t n = pieces.size();
    const double phraseBreak = 2 * (width / 4) * (width / 4);
    constexpr double kNone = std::numeric_limits<double>::infinity();
    // cost[k][j]: pieces [0, j) on k lines; from[k][j]: where the k-th line starts.
    std::vector<std::vector<double>> cost(lines + 1, std::vector<double>(n + 1, kNone));
    std::vector<std::vector<std::size_t>> from(lines + 1, std::vector<std::size_t>(n + 1, 0));
    cost[0][0] = 0;
    for (std::size_t k = 1; k <= lines; ++k)
        for (std::size_t j = k; j <= n; ++j)
            for (std::size_t i = j; i-- > k - 1;) {
                if (cost[k - 1][i] == kNone) continue;
                const double w = lineWidth(pieces, prefix, i, j);
                if (w > width && j - i > 1) break;  // longer lines only get wider
                const double slack = std::max(0.0, width - w);
                double c = cost[k - 1][i] + slack * slack;
                if (j < n) c += phraseBreak * breakPrice(pieces[j - 1], pieces[j]);
                if (c < cost[k][j]) {
                    cost[k][j] = c;
                    from[k][j] = i;
                }
            }
    if (cost[lines][n] == kNone) return greedyStarts(pieces, prefix, width);
    std::vector<std::size_t> starts(lines);
    std::size_t end = n;
    for (std::size_t k = lines; k >= 1; --k) {
        starts[k - 1] = from[k][end];
        end = from[k][end];
    }
    return starts;
}

QStringList layOut(const QString& text, const QFont& font, double width, bool balance) {
    const QFontMetricsF metrics(font);
    QStringList lines;
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& paragraph : normalised.split(QLatin1Char('\n'))) {
        const std::vector<Piece> pieces = piecesOf(paragraph, metrics);
        if (pieces.empty() || width <= 0) {
            lines << paragraph.trimmed();
            continue;
        }
        std::vector<double> prefix(pieces.size() + 1, 0);
        for (std::size_t i = 0; i < pieces.size(); ++i)
            prefix[i + 1] = prefix[i] + pieces[i].width;
        std::vector<std::size_t> starts = greedyStarts(pieces, prefix, width);
        if (balance && starts.size() > 1)
            starts = balancedStarts(pieces, prefix, width, starts.size());
        for (std::size_t k = 0; k < starts.size(); ++k)
            lines << joined(pieces, starts[k],
                            k + 1 < starts.size() ? starts[k + 1] : pieces.size());
    }
    return lines;
}

}  // namespace

QStringList TextLayout::balancedLines(const QString& text, const QFont& font, double width) {
    // Rows draw their text on every paint: lay each text out once.
    static QCache<QString, QStringList> cache(512);
    const QString key =
        font.key() + QLatin1Char('|') + QString::number(width) + QLatin1Char('|') + text;
    if (const QStringList* known = cache.object(key)) return *known;
    QStringList lines = layOut(text, font, width, true);
    cache.insert(key, new QStringList(lines));
    return lines;
}

QStringList TextLayout::greedyLines(const QString& text, const QFont& font, double width) {
    return layOut(text, font, width, false);
}
