#pragma once

#include "app/services/SelectionReaderService.h"

#include <QList>

// Records each read; the test completes them with the outcome it wants.
class FakeSelectionReader final : public SelectionReaderService
{
public:
    struct Read
    {
        qint64 pid = 0;
        SelectionReader::Options options;
        std::function<void(const SelectionReader::Outcome &)> completion;
    };

    QList<Read> reads;
    qint64 ownCount = -1;

    void read(qint64 pid, const SelectionReader::Options &options,
              std::function<void(const SelectionReader::Outcome &)> completion) override
    {
        reads.append({pid, options, std::move(completion)});
    }
    qint64 ownChangeCount() const override { return ownCount; }

    // Completes the oldest read not yet completed.
    void complete(const SelectionReader::Outcome &outcome)
    {
        if (reads.isEmpty())
            return;
        const Read read = reads.takeFirst();
        if (read.completion)
            read.completion(outcome);
    }
};
