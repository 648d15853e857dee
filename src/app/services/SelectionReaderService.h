#pragma once

#include "capture/SelectionReader.h"

#include <functional>

// Reads the frontmost application's selection off the main thread (SelectionReader).
class SelectionReaderService
{
public:
    virtual ~SelectionReaderService() = default;

    // Calls `completion` on the main thread with what was read.
    virtual void read(qint64 pid, const SelectionReader::Options &options,
                      std::function<void(const SelectionReader::Outcome &)> completion) = 0;
    // The highest clipboard change count the program caused itself (-1 before any).
    virtual qint64 ownChangeCount() const = 0;
};
