#pragma once
// The game's touch handler interfaces, raised by HInputModule. A component implements the ones it needs;
// the module calls them on the enabled components of the pointer's press or drag target only (never on
// ancestors). The first-touch ones (IFirstTch...) reach only the first touch: a press made while no other
// pointer was tracked. Each call receives the pointer's record; isBegin is true only in the frame the
// pointer's drag began.
// Layering: engine/ui pointer events only.

#include "engine/ui/PointerEvents.h"

namespace engine {
class GameObject;
}

// Marks a component as a target of the game's touches (the module's react-target search looks for it).
class IRuvoTchBaseHandler : public virtual engine::IEventSystemHandler {};

class IFirstTchCancelHandler : public virtual IRuvoTchBaseHandler {
public:
    // The first touch vanished without a release (see HInputModule's reset for error).
    virtual void OnFirstTchCancel(engine::PointerEventData& p) = 0;
};

class IFirstTchHandler : public virtual IFirstTchCancelHandler {
public:
    virtual void OnFirstTchDown(engine::PointerEventData& p) = 0;
    virtual void OnFirstTchUp(engine::PointerEventData& p) = 0;
};

// The first touch leaves or comes back over its press target while held.
class IFirstTchEnterExitHandler : public virtual IFirstTchCancelHandler {
public:
    virtual void OnFirstTchEnter(engine::PointerEventData& p) = 0;
    virtual void OnFirstTchExit(engine::PointerEventData& p) = 0;
};

// The first touch was released over its press target.
class IFirstTchUpInsideHandler : public virtual IRuvoTchBaseHandler {
public:
    virtual void OnFirstTchUpInside(engine::PointerEventData& p) = 0;
};

class IFirstTchDragHandler : public virtual IRuvoTchBaseHandler {
public:
    virtual void OnFirstTchBeginDrag(engine::PointerEventData& p) = 0;
    virtual void OnFirstTchDrag(engine::PointerEventData& p, bool isBegin) = 0;
    virtual void OnFirstTchEndDrag(engine::PointerEventData& p) = 0;
    // The first touch vanished mid-drag.
    virtual void OnFirstTchCancelDrag(engine::PointerEventData& p) = 0;
};

// The first touch is held without moving this frame.
class IFirstTchStayHandler : public virtual IRuvoTchBaseHandler {
public:
    virtual void OnFirstTchStay(engine::PointerEventData& p) = 0;
};

// Any pointer, first or not, held without moving this frame.
class ITchStayHandler : public virtual IRuvoTchBaseHandler {
public:
    virtual void OnTchStay(engine::PointerEventData& p) = 0;
};

// Any pointer, first or not, moved this frame.
class ITchDragHandler : public virtual IRuvoTchBaseHandler {
public:
    virtual void OnTchDrag(engine::PointerEventData& p, bool isBegin) = 0;
};

// Any pointer's record dropped because its touch vanished without a release.
class ITchResetForError : public virtual IRuvoTchBaseHandler {
public:
    virtual void OnTchReset(engine::PointerEventData& p) = 0;
};

// A control that can take over a drag passed on to it by another control.
class ITchDragEventPassCatcher : public virtual IFirstTchDragHandler, public virtual IFirstTchHandler {
public:
    virtual engine::GameObject* GameObj() const = 0;
    virtual bool CanReceivePassTch() const = 0;
};
