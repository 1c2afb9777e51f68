// The yardstick for the program's start and memory: a window of the same Qt
// with nothing of the program in it. With --text it shows two lines of text
// (one bold) in the program's script, so that text rendering is loaded as in
// any window that says something; without, it draws no text at all.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(241, 120);
    window.setWindowTitle(QStringLiteral("bare"));
    if (QCoreApplication::arguments().contains(QStringLiteral("--text"))) {
        auto* line = new QLabel(QStringLiteral("Радио 101,7 МГц"), &window);
        line->move(4, 4);
        auto* bold = new QLabel(QStringLiteral("Приёмник подключён"), &window);
        QFont f = bold->font();
        f.setBold(true);
        bold->setFont(f);
        bold->move(4, 40);
    }
    window.show();
    return QApplication::exec();
}
