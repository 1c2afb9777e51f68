/*
 * Turns hidapi's linked list into plain nodes and works out which are new or gone since the last
 * announcement. The list is walked, copied into Qt strings and freed inside one job on the I/O
 * thread, so no hidapi pointer leaves it. The comparison only reports; updating the announced map
 * is left to the caller.
 */
#include "device/HidDeviceList.h"

#include "device/HidIoThread.h"

#include <hidapi.h>
#include <set>

std::vector<HidNode> listHidNodes(HidIoThread& io, unsigned short vendorId, unsigned short productId) {
    return io.call([vendorId, productId] {
        std::vector<HidNode> nodes;
        std::set<QString> seen;
        hid_device_info* list = hid_enumerate(vendorId, productId);
        for (hid_device_info* info = list; info; info = info->next) {
            if (!info->path)
                continue;
            const QString path = QString::fromLocal8Bit(info->path);
            if (!seen.insert(path).second)
                continue;
            nodes.push_back({path, info->manufacturer_string
                                       ? QString::fromWCharArray(info->manufacturer_string)
                                       : QString()});
        }
        hid_free_enumeration(list);
        return nodes;
    });
}

HidListChange compareHidNodes(const std::map<QString, HidDevicePtr>& announced,
                              const std::vector<HidNode>& now,
                              const std::function<QString(const QString&)>& keyOf) {
    HidListChange change;
    std::set<QString> present;
    for (const HidNode& node : now) {
        const QString key = keyOf ? keyOf(node.path) : node.path;
        // Inserting first makes nodes that share a key count once: with nothing announced, paths
        // A, A, B give A and B.
        if (present.insert(key).second && !announced.count(key))
            change.come.push_back(node);
    }
    for (const auto& entry : announced) {
        if (!present.count(entry.first))
            change.gone.push_back(entry.first);
    }
    return change;
}
