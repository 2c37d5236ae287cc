#pragma once

#include "DataProcess.h"

#include <QSignalSpy>
#include <QTest>

// Reads the file into the session and waits for the reading to end; true when it
// was read without error.
inline bool readInto(DataProcess &data, int timeout = 30000)
{
    QSignalSpy finished(&data, &DataProcess::readFinished);
    data.read();
    return finished.wait(timeout) && data.readError().isEmpty();
}

// Stores the read file and waits for the storing to end either way; true when the
// table was completed.
inline bool storeInto(DataProcess &data, int timeout = 30000)
{
    QSignalSpy processed(&data, &DataProcess::processed);
    QSignalSpy cancelled(&data, &DataProcess::processCancel);
    data.insertData();
    return QTest::qWaitFor([&] { return processed.count() + cancelled.count() > 0; }, timeout) &&
           processed.count() == 1;
}
