// The yardstick of bench/startup.sh: a bare Qt dialog with one button, started and shown the
// way bitloom starts and shows its window.
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Bare dialog"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QPushButton(QStringLiteral("OK")));
    dialog.show();
    return application.exec();
}
