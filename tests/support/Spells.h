#pragma once

#include <QtGlobal>
#include <utility>
#include <vector>

// How long `value` stood the first time it was set, from (tick, value) changes
// in order; -1 if it never was set or never left.
template <typename Value>
qint64 firstSpell(const std::vector<std::pair<quint32, Value>>& changes, const Value& value) {
    for (std::size_t i = 0; i + 1 < changes.size(); ++i) {
        if (changes[i].second != value)
            continue;
        for (std::size_t j = i + 1; j < changes.size(); ++j) {
            if (changes[j].second != value)
                return static_cast<quint32>(changes[j].first - changes[i].first);
        }
        return -1;
    }
    return -1;
}
