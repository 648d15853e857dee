#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// Resident and proportional memory of a process, in kB, from the kernel's rollup of its maps.
struct ProcessMemory
{
    qint64 rss = 0;
    qint64 pss = 0;
};

inline ProcessMemory processMemoryOf(qint64 pid)
{
    ProcessMemory memory;
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return memory;
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 2 && parts.at(0) == "Rss:")
            memory.rss = parts.at(1).toLongLong();
        if (parts.size() >= 2 && parts.at(0) == "Pss:")
            memory.pss = parts.at(1).toLongLong();
    }
    return memory;
}
