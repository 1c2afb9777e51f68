// The program's shutdown request, made once as the power-off makes it. The
// folder given first is put at the head of the PATH, so that a shutdown tool
// there would be found by any search; the exit code says whether the request
// was made.
#include "platform/Shell.h"

#include <QCoreApplication>
#include <QDir>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 1)
        qputenv("PATH", QDir::toNativeSeparators(QString::fromLocal8Bit(argv[1])).toLocal8Bit() + ';' +
                            qgetenv("PATH"));
    DesktopShell shell;
    return shell.requestShutdown() ? 0 : 1;
}
