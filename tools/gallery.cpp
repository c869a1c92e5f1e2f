// Renders screens headless to PNG for review. Filled in per screen.
#include <QApplication>
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return 0;
}
