#include "history/GraphLayout.h"

#include "platform/TextUnits.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// One pass of the relaxation (see build).
void relax(QList<GraphLayout::Node> &nodes, const QList<std::pair<int, int>> &edges, double width, double height)
{
    const qsizetype n = nodes.size();
    const double k = 0.55 * std::sqrt(width * height / double(n));
    double temperature = 0.125 * std::min(width, height);
    QList<double> dx(n), dy(n), px(n), py(n);
    const double gravityX = 0.55 * (height < width ? height / width : 1.0);
    const double gravityY = 0.55 * (width < height ? width / height : 1.0);
    for (int iteration = 0; iteration < GraphLayout::iterations; ++iteration) {
        for (qsizetype i = 0; i < n; ++i) {
            dx[i] = 0;
            dy[i] = 0;
            px[i] = nodes[i].x;
            py[i] = nodes[i].y;
        }
        const double k2 = k * k;
        for (qsizetype u = 0; u < n; ++u) {
            for (qsizetype v = u + 1; v < n; ++v) {
                double ddx = px[u] - px[v];
                double ddy = py[u] - py[v];
                if (ddx == 0 && ddy == 0) {
                    ddx = 0.5;
                    ddy = 0.5;
                }
                double d = std::sqrt(ddx * ddx + ddy * ddy);
                double f;
                if (d >= 1) {
                    f = k2 / d;
                } else {
                    d = 1;
                    f = k2;
                }
                const double fx = ddx / d * f;
                const double fy = ddy / d * f;
                dx[u] += fx;
                dy[u] += fy;
                dx[v] -= fx;
                dy[v] -= fy;
            }
        }
        for (const auto &[a, b] : edges) {
            const double ddx = px[a] - px[b];
            const double ddy = py[a] - py[b];
            const double d = std::max(std::sqrt(ddx * ddx + ddy * ddy), 1.0);
            const double f = d * d / k;
            const double fx = ddx / d * f;
            const double fy = ddy / d * f;
            dx[a] -= fx;
            dy[a] -= fy;
            dx[b] += fx;
            dy[b] += fy;
        }
        for (qsizetype i = 0; i < n; ++i) {
            dx[i] -= (px[i] - width / 2) * gravityX;
            dy[i] -= (py[i] - height / 2) * gravityY;
        }
        for (qsizetype i = 0; i < n; ++i) {
            double length = std::sqrt(dx[i] * dx[i] + dy[i] * dy[i]);
            double step;
            if (length >= 0.0001) {
                step = std::min(length, temperature);
            } else {
                length = 0.0001;
                step = std::min(0.0001, temperature);
            }
            nodes[i].x += dx[i] / length * step;
            nodes[i].y += dy[i] / length * step;
        }
        GraphLayout::keepInside(nodes, width, height);
        temperature = std::max(temperature * 0.975, 0.6);
    }
}

void removeOverlaps(QList<GraphLayout::Node> &nodes, double width, double height)
{
    const qsizetype n = nodes.size();
    for (int pass = 0; pass < GraphLayout::overlapPasses; ++pass) {
        bool moved = false;
        for (qsizetype i = 0; i < n; ++i) {
            for (qsizetype j = i + 1; j < n; ++j) {
                GraphLayout::Node &a = nodes[i];
                GraphLayout::Node &b = nodes[j];
                const double ox = a.halfWidth + b.halfWidth + 8 - std::fabs(a.x - b.x);
                const double oy = a.halfHeight + b.halfHeight + 6 - std::fabs(a.y - b.y);
                if (ox <= 0 || oy <= 0)
                    continue;
                if (ox >= oy) {
                    const double c = a.y > b.y ? oy / 2 : -oy / 2;
                    a.y += c;
                    b.y -= c;
                } else {
                    const double c = a.x > b.x ? ox / 2 : -ox / 2;
                    a.x += c;
                    b.x -= c;
                }
                moved = true;
            }
        }
        GraphLayout::keepInside(nodes, width, height);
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
    for (const char32_t c : idText.toUcs4())
        h = (h * 31 + c) % 1000;
    return double(h) / 1000.0;
}

QString GraphLayout::topicLabel(const QString &name)
{
    if (TextUnits::graphemeCount(name) >= 31)
        return TextUnits::graphemePrefix(name, 29) + QStringLiteral("…");
    return name;
}

QString GraphLayout::cardIdText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

void GraphLayout::keepInside(QList<Node> &nodes, double width, double height)
{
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
        if (topicIndex.contains(topic.key))
            continue;
        Node node;
        node.id = QStringLiteral("t:") + topic.key;
        node.label = topicLabel(topic.name);
        node.weight = topic.count;
        node.topicKey = topic.key;
        node.fontSize = std::min(double(topic.count) * 0.9 + 10.5, 15.0);
        node.halfWidth = (double(TextUnits::graphemeCount(node.label)) * node.fontSize * 0.58 + 22) / 2;
        node.halfHeight = (node.fontSize + 13) / 2;
        const double angle = 2 * std::numbers::pi * double(i) / double(n);
        node.x = width / 2 + std::cos(angle) * 0.32 * width;
        node.y = height / 2 + std::sin(angle) * 0.32 * height;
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
            const auto it = topicIndex.constFind(MemoryIndex::topicKey(name));
            if (it != topicIndex.constEnd() && !indices.contains(*it))
                indices.append(*it);
        }
        if (indices.isEmpty())
            continue;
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
        node.x = mx + (j - 0.5) * 40;
        node.y = my + (0.5 - j) * 40;
        const int index = int(layout.nodes.size());
        layout.nodes.append(node);
        for (int t : std::as_const(indices)) {
            layout.edges.append({index, t});
            layout.neighbours[node.id].insert(layout.nodes.at(t).id);
            layout.neighbours[layout.nodes.at(t).id].insert(node.id);
        }
    }

    relax(layout.nodes, layout.edges, width, height);
    removeOverlaps(layout.nodes, width, height);
    return layout;
}
