/*
 * Picks the topics and cards to show, gives them starting positions and then moves them until the
 * picture settles. A node's index is the link between all stages: edges, the lookup of topics and
 * the coordinate arrays rely on it, so nodes must not be reordered once added. Topics are added
 * first because cards start from their positions. The relaxation treats nodes as points apart from
 * the border, so the separation of boxes has to follow it.
 */
#include "history/GraphLayout.h"

#include "platform/TextUnits.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Positions and half sizes in plain arrays: the two loops below run about a
// million times per build.
struct Boxes
{
    // Parallel arrays: entry i in each belongs to node i.
    std::vector<double> x, y, halfWidth, halfHeight;

    explicit Boxes(const QList<GraphLayout::Node> &nodes)
    {
        for (const GraphLayout::Node &node : nodes) {
            x.push_back(node.x);
            y.push_back(node.y);
            halfWidth.push_back(node.halfWidth);
            halfHeight.push_back(node.halfHeight);
        }
    }

    void keepInside(double width, double height)
    {
        for (size_t i = 0; i < x.size(); ++i) {
            // The upper bound is never below the lower one, so a box too wide for the area rests
            // at its left margin. At width 300, a half width of 60 gives 74 to 226; a half width
            // of 150 gives 164 for both bounds.
            const double mx = halfWidth[i] + 14;
            x[i] = std::min(std::max(mx, width - mx), std::max(x[i], mx));
            const double my = halfHeight[i] + 14;
            y[i] = std::min(std::max(my, height - my - 34), std::max(y[i], my));
        }
    }

    void store(QList<GraphLayout::Node> &nodes) const
    {
        // Only positions are written back, and the list must have the order and length it had at
        // construction.
        for (qsizetype i = 0; i < nodes.size(); ++i) {
            nodes[i].x = x[size_t(i)];
            nodes[i].y = y[size_t(i)];
        }
    }
};

// The force-directed relaxation: 260 iterations of repulsion, attraction along
// edges and gravity toward the middle, each move at most the temperature.
void relax(Boxes &boxes, const QList<std::pair<int, int>> &edges, double width, double height)
{
    const size_t n = boxes.x.size();
    // The distance at which repulsion k²/d and attraction d²/k balance for a joined pair. An 800
    // by 600 area with 48 nodes gives 0.55 × √10000 = 55. The caller guarantees at least one node,
    // so n is not zero.
    const double k = 0.55 * std::sqrt(width * height / double(n));
    const double k2 = k * k;
    double temperature = 0.125 * std::min(width, height);
    std::vector<double> dx(n), dy(n);
    double *const x = boxes.x.data();
    double *const y = boxes.y.data();
    // The pull is weaker along the longer side, so the picture spreads to the shape of the area:
    // 800 by 600 gives 0.4125 across and 0.55 down.
    const double gravityX = 0.55 * (height < width ? height / width : 1.0);
    const double gravityY = 0.55 * (width < height ? width / height : 1.0);
    for (int iteration = 0; iteration < GraphLayout::iterations; ++iteration) {
        std::fill(dx.begin(), dx.end(), 0.0);
        std::fill(dy.begin(), dy.end(), 0.0);
        // Positions move only in the last step, so these loops read the iteration's start.
        for (size_t u = 0; u < n; ++u) {
            double sumX = 0;
            double sumY = 0;
            const double ux = x[u];
            const double uy = y[u];
            // Each pair is visited once and its force applied to both ends with opposite signs.
            // With the full 96 nodes that is 4560 pairs per iteration.
            for (size_t v = u + 1; v < n; ++v) {
                double ddx = ux - x[v];
                double ddy = uy - y[v];
                // Two nodes at the same point have no direction between them and would never part;
                // this pushes them along the diagonal.
                if (ddx == 0 && ddy == 0) {
                    ddx = 0.5;
                    ddy = 0.5;
                }
                const double d = std::sqrt(ddx * ddx + ddy * ddy);
                // d/d × k²/d, or k² when d is taken as 1.
                const double scale = d >= 1 ? k2 / (d * d) : k2;
                const double fx = ddx * scale;
                const double fy = ddy * scale;
                sumX += fx;
                sumY += fy;
                dx[v] -= fx;
                dy[v] -= fy;
            }
            dx[u] += sumX;
            dy[u] += sumY;
        }
        for (const auto &[a, b] : edges) {
            const double ddx = x[a] - x[b];
            const double ddy = y[a] - y[b];
            const double d = std::max(std::sqrt(ddx * ddx + ddy * ddy), 1.0);
            const double scale = d / k;  // (Δ / d) × d² / k
            dx[size_t(a)] -= ddx * scale;
            dy[size_t(a)] -= ddy * scale;
            dx[size_t(b)] += ddx * scale;
            dy[size_t(b)] += ddy * scale;
        }
        for (size_t i = 0; i < n; ++i) {
            dx[i] -= (x[i] - width / 2) * gravityX;
            dy[i] -= (y[i] - height / 2) * gravityY;
            double length = std::sqrt(dx[i] * dx[i] + dy[i] * dy[i]);
            double step;
            // The floor avoids a division by zero for a node whose forces cancel out; such a node
            // hardly moves.
            if (length >= 0.0001) {
                step = std::min(length, temperature);
            } else {
                length = 0.0001;
                step = std::min(0.0001, temperature);
            }
            x[i] += dx[i] / length * step;
            y[i] += dy[i] / length * step;
        }
        boxes.keepInside(width, height);
        // Large moves come first and small ones later. For 800 by 600 the limit starts at 75 and
        // reaches the floor of 0.6 after 191 iterations, leaving the rest for fine settling.
        temperature = std::max(temperature * 0.975, 0.6);
    }
}

void removeOverlaps(Boxes &boxes, double width, double height)
{
    const size_t n = boxes.x.size();
    double *const x = boxes.x.data();
    double *const y = boxes.y.data();
    const double *const hw = boxes.halfWidth.data();
    const double *const hh = boxes.halfHeight.data();
    for (int pass = 0; pass < GraphLayout::overlapPasses; ++pass) {
        bool moved = false;
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = i + 1; j < n; ++j) {
                // How far the boxes intrude on each other, counting a gap of 8 across and 6 down;
                // they collide only if both values are positive. Half widths 50 and 40 with
                // centres 90 apart give 98 − 90 = 8.
                const double ox = hw[i] + hw[j] + 8 - std::fabs(x[i] - x[j]);
                const double oy = hh[i] + hh[j] + 6 - std::fabs(y[i] - y[j]);
                if (ox <= 0 || oy <= 0)
                    continue;
                // The pair is parted along the axis with the smaller intrusion, half each. With 8
                // across and 18 down, both boxes move 4 sideways. Equal centres still separate, as
                // node i then takes the negative direction.
                if (ox >= oy) {
                    const double c = y[i] > y[j] ? oy / 2 : -oy / 2;
                    y[i] += c;
                    y[j] -= c;
                } else {
                    const double c = x[i] > x[j] ? ox / 2 : -ox / 2;
                    x[i] += c;
                    x[j] -= c;
                }
                moved = true;
            }
        }
        // Moving boxes back inside can make them overlap again, as can a push against a third box.
        // That is why there are several passes, ending early once one finds nothing to move.
        boxes.keepInside(width, height);
        if (!moved)
            break;
    }
}

} // namespace

const GraphLayout &GraphLayout::empty()
{
    static const GraphLayout nothing;
    return nothing;
}

double GraphLayout::idHash(const QString &idText)
{
    quint64 h = 0;
    // The remainder at each step keeps the value below 1000. For "AB": 65, then 65 × 31 + 66 =
    // 2081, which leaves 81 and gives 0.081.
    for (const char32_t c : idText.toUcs4())
        h = (h * 31 + c) % 1000;
    return double(h) / 1000.0;
}

QString GraphLayout::topicLabel(const QString &name)
{
    // Counted in graphemes, so a cut never splits a combined character. A name of 30 stays whole,
    // and one of 31 becomes 30 with the ellipsis.
    if (TextUnits::graphemeCount(name) >= 31)
        return TextUnits::graphemePrefix(name, 29) + QStringLiteral("…");
    return name;
}

QString GraphLayout::cardIdText(const QUuid &id)
{
    // idHash depends on letter case, so changing the case would shift the cards' starting points
    // as well as the node ids.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

void GraphLayout::keepInside(QList<Node> &nodes, double width, double height)
{
    // The same bounds as Boxes::keepInside, for a list of nodes; the two have to be changed
    // together.
    for (Node &node : nodes) {
        const double mx = node.halfWidth + 14;
        node.x = std::min(std::max(mx, width - mx), std::max(node.x, mx));
        const double my = node.halfHeight + 14;
        node.y = std::min(std::max(my, height - my - 34), std::max(node.y, my));
    }
}

GraphLayout GraphLayout::build(const QList<MemoryIndex::Topic> &topics, const QList<Card> &cards, const QSizeF &size)
{
    const double width = size.width();
    const double height = size.height();
    // Blank names have no node; of the rest the first 26 are kept.
    QList<const MemoryIndex::Topic *> kept;
    for (const MemoryIndex::Topic &topic : topics) {
        if (kept.size() == maximumTopics)
            break;
        if (!topic.name.trimmed().isEmpty() && !topic.key.isEmpty())
            kept.append(&topic);
    }
    // Not finite (NaN) sizes fail these tests too.
    if (kept.isEmpty() || !(width > smallestSide) || !(height > smallestSide) || !std::isfinite(width)
        || !std::isfinite(height))
        return empty();

    GraphLayout layout;
    QHash<QString, int> topicIndex;
    const qsizetype n = kept.size();
    for (qsizetype i = 0; i < n; ++i) {
        const MemoryIndex::Topic &topic = *kept.at(i);
        // A repeated key gets no second node, but i and n still count it, so its place on the
        // ellipse stays empty.
        if (topicIndex.contains(topic.key))
            continue;
        Node node;
        node.id = QStringLiteral("t:") + topic.key;
        node.label = topicLabel(topic.name);
        node.weight = topic.count;
        node.topicKey = topic.key;
        node.fontSize = std::min(double(topic.count) * 0.9 + 10.5, 15.0);
        // An estimate from the text length, not a measurement. A count of 5 reaches the top font
        // size of 15; with 10 graphemes the half width is (87 + 22) / 2 = 54.5.
        node.halfWidth = (double(TextUnits::graphemeCount(node.label)) * node.fontSize * 0.58 + 22) / 2;
        node.halfHeight = (node.fontSize + 13) / 2;
        const double angle = 2 * std::numbers::pi * double(i) / double(n);
        node.x = width / 2 + std::cos(angle) * 0.32 * width;
        node.y = height / 2 + std::sin(angle) * 0.32 * height;
        // The index in nodes, not i, since the two differ after a skipped repeat.
        topicIndex.insert(topic.key, int(layout.nodes.size()));
        layout.nodes.append(node);
    }

    // The 70 newest cards that touch a shown topic, one per id.
    QSet<QUuid> picked;
    int cardCount = 0;
    for (qsizetype c = cards.size() - 1; c >= 0 && cardCount < maximumCards; --c) {
        const Card &card = cards.at(c);
        if (!card.topics || picked.contains(card.id))
            continue;
        QList<int> indices;
        for (const QString &name : *card.topics) {
            // Names go through the same key function as the topics, and two names with one key
            // count once.
            const auto it = topicIndex.constFind(MemoryIndex::topicKey(name));
            if (it != topicIndex.constEnd() && !indices.contains(*it))
                indices.append(*it);
        }
        if (indices.isEmpty())
            continue;
        // A fixed order makes the sums and edges independent of the order in which the card lists
        // its topics.
        std::sort(indices.begin(), indices.end());
        picked.insert(card.id);
        ++cardCount;

        Node node;
        const QString idText = cardIdText(card.id);
        node.id = QStringLiteral("c:") + idText;
        node.label = card.snippet;
        node.label.replace(u'\n', u' ');
        node.weight = 1;
        node.cardID = card.id;
        double mx = 0;
        double my = 0;
        for (int t : std::as_const(indices)) {
            mx += layout.nodes.at(t).x;
            my += layout.nodes.at(t).y;
        }
        mx /= double(indices.size());
        my /= double(indices.size());
        const double j = idHash(idText);
        // Cards with the same topics would otherwise start on one point. The offset is under or
        // equal to 20 each way: a hash of 0.081 gives −16.76 across and +16.76 down.
        node.x = mx + (j - 0.5) * 40;
        node.y = my + (0.5 - j) * 40;
        const int index = int(layout.nodes.size());
        layout.nodes.append(node);
        for (int t : std::as_const(indices)) {
            layout.edges.append({index, t});
            // Recorded in both directions, so a lookup works from the card or from the topic.
            layout.neighbours[node.id].insert(layout.nodes.at(t).id);
            layout.neighbours[layout.nodes.at(t).id].insert(node.id);
        }
    }

    Boxes boxes(layout.nodes);
    relax(boxes, layout.edges, width, height);
    removeOverlaps(boxes, width, height);
    boxes.store(layout.nodes);
    return layout;
}
