#pragma once

#include <QtGlobal>

#include <functional>

class QThreadPool;

// Calls work(i) once for every i in [0, count): on the calling thread and on up
// to `helpers` threads of the pool, each taking the next index as it finishes
// one. Returns when all are done. With no helpers it is a plain loop.
void parallelFor(QThreadPool *pool, int helpers, qsizetype count, const std::function<void(qsizetype)> &work);
