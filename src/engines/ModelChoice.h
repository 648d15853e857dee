#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>

// A selectable model: the id sent to the service, the name shown and a short hint.
struct ModelChoice
{
    Q_DECLARE_TR_FUNCTIONS(ModelChoice)

public:
    QString id;
    QString name;
    QString note;

    // The fixed lists, in the order the settings show them; built once per process.
    static const QList<ModelChoice> &anthropicModels();
    static const QList<ModelChoice> &openAIModels();

    // True when a row has exactly this id (case-sensitive, whole text).
    static bool isKnownAnthropicModel(const QString &id);
    static bool isKnownOpenAIModel(const QString &id);

    // The name of the row with this id, or the id itself when no row has it.
    static QString anthropicName(const QString &id);
    static QString openAIName(const QString &id);

    friend bool operator==(const ModelChoice &, const ModelChoice &) = default;
};

inline size_t qHash(const ModelChoice &choice, size_t seed = 0)
{
    return qHashMulti(seed, choice.id, choice.name, choice.note);
}
