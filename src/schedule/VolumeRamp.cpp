#include "schedule/VolumeRamp.h"

#include "radio/Radio.h"

#include <QTimer>

VolumeRamp::VolumeRamp(Radio& radio, QObject* parent)
    : QObject(parent), m_radio(radio), m_timer(new QTimer(this)) {
    m_timer->setInterval(kDefaultPaceMs);
    connect(m_timer, &QTimer::timeout, this, &VolumeRamp::step);
    // The receiver is being switched off, or the user wants it quiet: nothing
    // may raise the sound again.
    connect(&m_radio, &Radio::silenceBegun, this, &VolumeRamp::stop);
    connect(&m_radio, &Radio::muteBegun, this, &VolumeRamp::stop);
}

void VolumeRamp::rampTo(int level, int paceMs) {
    m_level = level;
    if (paceMs > 0)
        m_timer->setInterval(paceMs);
    if (m_level > 0 && !m_radio.silenced())
        m_timer->start();
    else
        m_timer->stop();
}

void VolumeRamp::stop() {
    m_timer->stop();
}

bool VolumeRamp::running() const {
    return m_timer->isActive();
}

int VolumeRamp::paceMs() const {
    return m_timer->interval();
}

void VolumeRamp::step() {
    // A volume the user turned past the level meanwhile stays where it is.
    if (m_radio.volume() >= m_level || m_radio.silenced()) {
        m_timer->stop();
        emit ended();
    } else
        m_radio.setVolume(m_radio.volume() + 1);
}
