#pragma once

#include "receiver/FeatureReport.h"
#include "sim/SimulatedReceiver.h"

#include "VelkorConfig.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// hidapi's C functions as the program calls them, answered by simulated
// receivers on HID devices that exist only here. A test binary linked against
// this library instead of libhidapi runs the real device code (HidApiDevice,
// the I/O thread, the watcher's enumeration) with no USB at all.
//
// The buffers a report call takes follow the backend of the platform built
// for (support/FakeHidBackend.h: Windows pads a short report to the device's
// feature report length and refuses a read buffer shorter than it). Beyond
// that it keeps to what hidapi documents and what its Linux hidraw backend
// does (Windows' gives the same counts):
// - byte 0 of both buffers is the report ID; a receiver without numbered
//   reports takes only 0 there, and sees the remaining bytes as its report
//   (the kernel sends the ID in the request, not in the data);
// - hid_send_feature_report returns the bytes written, the report ID counted;
//   hid_get_feature_report returns "the number of bytes read plus one for the
//   report ID (which is still in the first byte)", so 9 for the receiver's
//   8-byte report whatever the buffer's size;
// - every failure returns -1 (NULL for an open) and leaves hidapi's text in
//   hid_error(): "Failed to open a device with path '…': <strerror>" for the
//   open (errno is open(2)'s), "ioctl (SFEATURE): <strerror>" and
//   "ioctl (GFEATURE): <strerror>" for the reports.
namespace fakehid {

// One report as the receiver got it off the wire: the report ID of the
// request and the data bytes.
struct Seen {
    std::uint8_t reportId = 0;
    std::vector<std::uint8_t> data;
};

// One hidraw node. Fields are read by the fake under its lock; change them
// with change() while calls may be running.
struct Node {
    std::string path;
    std::wstring manufacturer;
    std::wstring product = L"FM Radio";
    unsigned short vendorId = VELKOR_USB_VENDOR_ID; // the receiver's own
    unsigned short productId = VELKOR_USB_PRODUCT_ID;
    // The firmware behind the node; its own faults (failFetches, wrongEcho, …)
    // work through the fake as well. Its stall is not used: see stallMs.
    std::shared_ptr<SimulatedReceiver> receiver;
    // The length of its feature report as the system gives it, the report ID
    // byte counted: what hidapi's Windows backend pads a report to, and the
    // least buffer it reads into.
    std::size_t featureLength = 9;

    // --- faults ---
    int openErrno = 0;   // hid_open_path fails with this errno (EACCES, ENOENT, …)
    int shortReads = 0;  // the next N reads bring only shortLength data bytes
    int shortLength = 3; //   (the report ID comes on top)
    int stallMs = 0;     // each of the next stallCalls report calls blocks this long first
    int stallCalls = 0;  //   (negative: every call); an unplug, or stallMs set to 0, ends it
    // Runs on the calling (I/O) thread after each request reached the receiver.
    std::function<void(const FeatureReport&)> onRequest;

    // --- what happened ---
    bool present = true;
    int opens = 0;
    int openHandles = 0;
    std::vector<Seen> seen; // every report sent, as the receiver saw it
};

// Forgets every node.
void reset();
// Adds a node whose USB manufacturer string is `manufacturer`, with a simulated
// receiver of that vendor behind it.
std::shared_ptr<Node> plug(const std::string& path, const std::wstring& manufacturer);
// The node vanishes: the enumeration no longer lists it, a new open fails with
// ENOENT, a stalled call ends, and every call on a handle still open fails with
// ENODEV, as hidraw answers after the device is gone.
void unplug(const std::string& path);
// Runs `change` on the nodes under the fake's lock.
void change(const std::function<void()>& change);
// A copy of what the node's receiver has seen so far.
std::vector<Seen> seen(const std::string& path);
// Runs `hook` on the calling (I/O) thread at the end of every hid_enumerate,
// after the list was taken (empty: nothing).
void onEnumerate(std::function<void()> hook);
// hid_init calls minus hid_exit calls.
int initDepth();
// Report calls running right now (a stalled call past its bound still counts).
int callsInFlight();

} // namespace fakehid
