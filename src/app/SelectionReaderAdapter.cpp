#include "app/SelectionReaderAdapter.h"

SelectionReaderAdapter::SelectionReaderAdapter(SelectionReader &reader)
    : m_reader(reader)
{
}

void SelectionReaderAdapter::read(qint64 pid, const SelectionReader::Options &options,
                                  std::function<void(const SelectionReader::Outcome &)> completion)
{
    m_reader.read(pid, options, std::move(completion));
}

qint64 SelectionReaderAdapter::ownChangeCount() const
{
    return m_reader.ownChangeCount();
}
