#pragma once

#include "app/services/SelectionReaderService.h"

// The selection reader (capture/SelectionReader) as the controller's SelectionReaderService.
class SelectionReaderAdapter final : public SelectionReaderService
{
public:
    explicit SelectionReaderAdapter(SelectionReader &reader);

    void read(qint64 pid, const SelectionReader::Options &options,
              std::function<void(const SelectionReader::Outcome &)> completion) override;
    qint64 ownChangeCount() const override;

private:
    SelectionReader &m_reader;
};
