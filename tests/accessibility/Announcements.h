#pragma once

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <vector>

// What the program tells an assistive technology, recorded instead of being
// sent on: the test's main installs it once accessibility is on.
class Announcements {
public:
    struct Entry {
        QAccessible::Event type;
        QPointer<QObject> object;
        int child;
        QVariant value; // the new value of a ValueChanged
    };

    static void install() { QAccessible::installUpdateHandler(&record); }
    static void clear() { entries().clear(); }
    // How many of `type` came for `object` (its child `child`, or the object itself at -1).
    static int count(const QObject* object, QAccessible::Event type, int child = -1) {
        int n = 0;
        for (const Entry& e : entries())
            n += e.object == object && e.type == type && e.child == child;
        return n;
    }
    static QVariant lastValue(const QObject* object) {
        QVariant value;
        for (const Entry& e : entries())
            if (e.object == object && e.type == QAccessible::ValueChanged)
                value = e.value;
        return value;
    }

private:
    static std::vector<Entry>& entries() {
        static std::vector<Entry> all;
        return all;
    }
    static void record(QAccessibleEvent* event) {
        QVariant value;
        if (event->type() == QAccessible::ValueChanged)
            value = static_cast<QAccessibleValueChangeEvent*>(event)->value();
        entries().push_back({event->type(), event->object(), event->child(), value});
    }
};
