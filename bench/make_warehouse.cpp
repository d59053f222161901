// Makes the benchmarks' large warehouse when it is missing or out of date, and prints its folder.
#include "BenchSupport.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    printf("%s\n", qPrintable(bench::keptWarehouse()));
    return 0;
}
