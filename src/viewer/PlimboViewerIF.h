// The accessor interface through which every subsystem reaches the one
// viewer without seeing its definition. Slots are plain member accessors; the
// pairs of the original slot table are the const and non-const overloads.
#pragma once

#include <cstdint>
#include <string>

#include "viewer/ViewControl.h"
#include "viewer/ViewerGeometry.h"
#include "viewer/ViewerSettings.h"

namespace plimbo::platform {
// Only declared: the interface hands it out as a pointer, so users of this header need no
// window-system definitions.
class WindowHandle;
}

namespace plimbo {

// These are only named here; the interface returns them as references or pointers, which an
// incomplete type allows.
class WiiRemoteControl;
class CTextMessageWin;
class CharacterModel;
class AnimationManager;
struct SoundBank;
class MyDropTarget;
class MyInternetClass;

using InstanceHandle = void*;

// Every member is pure virtual, so subsystems hold a PlimboViewerIF reference while the concrete
// viewer supplies all storage. State blocks come as a non-const accessor, often paired with a
// const one; plain values come as a getter and a setter. The trailing numbers count the
// declarations in order, with each overload numbered separately.
class PlimboViewerIF {
  public:
    // Virtual, so destroying the viewer through an interface pointer runs the concrete destructor.
    virtual ~PlimboViewerIF() = default;

    // InstanceHandle is an untyped pointer; this interface never looks into it.
    virtual InstanceHandle instanceHandle() const = 0;                  // 0
    virtual platform::WindowHandle* mainWindow() const = 0;             // 1
    virtual WiiRemoteControl& headTracker() = 0;                        // 2
    virtual const WiiRemoteControl& headTracker() const = 0;            // 3
    // Only a non-const form exists, so the balloon cannot be reached through a const viewer.
    virtual CTextMessageWin& balloon() = 0;                             // 4
    virtual ViewerSettings& settings() = 0;                             // 5
    virtual const ViewerSettings& settings() const = 0;                 // 6
    virtual bool isMenuOpen() const = 0;                                // 7
    // Only a non-const form exists: callers change the position by writing through the returned
    // reference.
    virtual WindowPosition& windowPosition() = 0;                       // 8
    virtual DisplayGeometry& displayGeometry() = 0;                     // 9
    virtual const DisplayGeometry& displayGeometry() const = 0;         // 10
    virtual ViewControl& viewControl() = 0;                             // 11
    virtual const ViewControl& viewControl() const = 0;                 // 12
    // Returned by reference to the stored text; setPendingMessage replaces it and
    // clearPendingMessage empties it.
    virtual const std::string& pendingMessage() const = 0;              // 13
    virtual void setPendingMessage(const std::string& text) = 0;        // 14
    virtual void clearPendingMessage() = 0;                             // 15
    virtual std::int32_t pendingMessageSeconds() const = 0;             // 16
    virtual void setPendingMessageSeconds(std::int32_t seconds) = 0;    // 17
    // The setter's parameter is a stamp in milliseconds, carried as an unsigned 32-bit value.
    virtual std::uint32_t messageExpiry() const = 0;                    // 18
    virtual void setMessageExpiry(std::uint32_t stampMs) = 0;           // 19
    virtual bool isLoading() const = 0;                                 // 20
    virtual void setLoading(bool loading) = 0;                          // 21
    virtual std::int32_t loadProgress() const = 0;                      // 22
    virtual void setLoadProgress(std::int32_t percent) = 0;             // 23
    virtual CharacterModel& characterModel() = 0;                       // 24
    virtual const CharacterModel& characterModel() const = 0;           // 25
    virtual AnimationManager& animationManager() = 0;                   // 26
    virtual const AnimationManager& animationManager() const = 0;       // 27
    virtual SoundBank& soundSlots() = 0;                                // 28
    virtual const SoundBank& soundSlots() const = 0;                    // 29
    // The const form yields the stored pointer by value; the non-const form below yields a
    // reference to it, so a caller can install or replace the drop target.
    virtual MyDropTarget* dropTarget() const = 0;                       // 30
    virtual MyDropTarget*& dropTarget() = 0;                            // 31
    virtual MyInternetClass& feedReader() = 0;                          // 32
    virtual const MyInternetClass& feedReader() const = 0;              // 33
    virtual const std::string& feedUrl() const = 0;                     // 34
    virtual void setFeedUrl(const std::string& url) = 0;                // 35
    // Both a reference for changing single fields and a setter that replaces all three at once.
    virtual ViewTranslation& viewTranslation() = 0;                     // 36
    virtual void setViewTranslation(const ViewTranslation& value) = 0;  // 37
    // The setters take degrees.
    virtual float rotationX() const = 0;                                // 38
    virtual float rotationY() const = 0;                                // 39
    virtual void setRotationX(float degrees) = 0;                       // 40
    virtual void setRotationY(float degrees) = 0;                       // 41
};

}  // namespace plimbo
