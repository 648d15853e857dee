#pragma once

#include "history/Card.h"
#include "history/LexicalEmbedding.h"
#include "history/SentenceEmbedding.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

// The topic memory of the history. From the card list it derives the topics
// (keyed so that names differing only in case, spacing or a plural "s" meet),
// a comparison text of every selection and embedding vectors of the
// selections, and from these it finds earlier cards related to a new request
// and cards connected to a given card. Nothing of it is stored: every table is
// rebuilt from the cards, and vectors are computed again after each launch,
// at most 40 per rebuild, newest cards first.
class MemoryIndex : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    struct Topic
    {
        QString key;
        QString name;
        int count = 0;
        bool operator==(const Topic &) const = default;
    };

    // An earlier card related or connected to something, with the display names
    // of the topics they share (ascending) and its score.
    struct Connection
    {
        Card card;
        QStringList shared;
        double score = 0;
        bool operator==(const Connection &) const = default;
    };

    static constexpr int embeddingBudget = 40;
    static constexpr int textLimit = 400;
    static constexpr double relatedMinimumCosine = 0.66;
    static constexpr double relatedCosineFloor = 0.5;
    static constexpr double connectedMinimumCosine = 0.62;
    static constexpr double connectedCosineFloor = 0.45;

    // `embedding` null: no vectors, so only shared topics connect cards.
    explicit MemoryIndex(std::unique_ptr<SentenceEmbedding> embedding = std::make_unique<LexicalEmbedding>(),
                         QObject *parent = nullptr);
    ~MemoryIndex() override;

    int revision() const { return m_revision; }
    // Most used first, then by name.
    const QList<Topic> &topics() const { return m_topics; }
    // Topic key to the ids of the cards filed under it, in card-list order.
    const QHash<QString, QList<QUuid>> &cardsByTopic() const { return m_cardsByTopic; }
    // Topic key to its name as first written, oldest card first.
    const QHash<QString, QString> &names() const { return m_names; }
    // Card id to the embedding vector of its selection (a snapshot; never stored).
    QHash<QUuid, QList<double>> vectors() const;
    // Card id to the comparison text of its selection (a snapshot).
    QHash<QUuid, QString> texts() const;
    qsizetype vectorCount() const { return m_vectorCount; }
    const SentenceEmbedding *embedding() const { return m_embedding.get(); }

    // Replaces the tables from the store's full card list (oldest first) and raises `revision`.
    void rebuild(const QList<Card> &cards);

    // Earlier cards whose first turn is done and that share a topic named in
    // `text` or whose selection is close to it; best first, at most `limit`.
    QList<Connection> related(const QString &text, const QList<Card> &cards, const std::optional<QUuid> &leaveOut,
                              int limit) const;
    // Other cards that share a topic with `card` or whose selection is close to its own; best first.
    QList<Connection> connections(const Card &card, const QList<Card> &cards, int limit) const;

    // The one rule that makes topic names comparable: lowercased, inner white
    // space collapsed, a plural "s" dropped.
    static QString topicKey(const QString &name);
    // One line of the card's first answer, at most 180 characters and "…".
    static QString gist(const Card &card);
    // 0 when either side is absent, empty, of another length or of zero length.
    static double cosine(const QList<double> *a, const QList<double> *b);
    static double cosine(const std::optional<QList<double>> &a, const std::optional<QList<double>> &b);
    // The lowercased letters, marks and digits of a selection, at most 400 of them.
    static QString comparisonText(const QString &snippet);
    // The first 400 characters, trimmed; what gets embedded.
    static QString embeddingText(const QString &text);

Q_SIGNALS:
    void revisionChanged();

private:
    // What the last rebuild knows of one card. `topics` is the list the keys
    // were made from: a card whose list is no longer that very list (filed
    // since) has its keys worked out again. Kept in the order of the card list.
    struct Entry
    {
        QUuid id;
        std::optional<QStringList> topics;
        // Topic keys by their number in `m_keyTable`.
        QList<int> keyIds;
        QString snippet;
        QString text;
        QList<double> vector;
        bool hasVector = false;
        // Numbers entries in list order (see `locate`).
        quint64 serial = 0;
        // During a rebuild: where the entry went once taken, -1 before.
        qsizetype taken = -1;
    };
    // A card that made the cut, before the best few become `Connection`s.
    struct Candidate
    {
        qsizetype index;
        const Entry *entry;
        double score;
    };
    // The topic keys that count as shared: by number, and keys the index has never seen.
    struct Wanted
    {
        QList<bool> byId;
        QSet<QString> unknown;
        bool any = false;
    };

    std::optional<QList<double>> embed(const QString &text) const;
    // topicKey, remembered by name.
    QString keyOf(const QString &name) const;
    int intern(const QString &key);
    // The entry of a card id, -1 when it has none. `offset` carries where the
    // previous card was found relative to its position.
    qsizetype locate(const QUuid &id, qsizetype position, qsizetype &offset) const;
    Wanted wantedKeys(const QStringList &keys) const;
    // The score of the card's topics that are wanted; its shared keys in `shared` when asked for.
    double sharedScore(const Card &card, const Entry *entry, const Wanted &wanted, QStringList *shared,
                       bool *any) const;
    QStringList sharedNames(const QStringList &keys) const;
    QList<Connection> best(QList<Candidate> &candidates, const QList<Card> &cards, const Wanted &wanted,
                           int limit) const;

    int m_revision = 0;
    QList<Topic> m_topics;
    QHash<QString, QList<QUuid>> m_cardsByTopic;
    QHash<QString, QString> m_names;
    QList<Entry> m_entries;
    QHash<QUuid, quint64> m_serialOf;
    quint64 m_nextSerial = 1;
    qsizetype m_vectorCount = 0;
    // Every topic key seen, numbered; slot (place in `m_topics`) and weight by number.
    QStringList m_keyTable;
    QHash<QString, int> m_keyIndex;
    QList<int> m_slotOfKeyId;
    QList<double> m_slotWeight;
    std::unique_ptr<SentenceEmbedding> m_embedding;
    mutable QHash<QString, QString> m_keyCache;
};
