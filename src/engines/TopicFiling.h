#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Filing older answers under topics in batches: the system prompt that asks the
// model for one "N: a; b; c" line per numbered item, and the reader of its reply.
namespace Prompts {

// The system prompt; names already used in the history are offered for reuse.
QString topicFilingPrompt(const QStringList &existingTopics);

// Item number → one to four topic names. Lines that do not read as
// "number: names" are skipped; a later line with the same number wins.
QMap<qint64, QStringList> parseTopicFiling(const QString &reply);

} // namespace Prompts
