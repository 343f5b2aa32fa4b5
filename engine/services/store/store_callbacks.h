// Broadcast callbacks and call results of the store layer over the library's
// callback base.
#pragma once

#include "engine/services/store/store_client_api.h"
#include "engine/services/store_layer.h"

// A broadcast callback: registered with Register when its feature starts,
// its handler runs each time the client delivers the structure T.
template <typename T, typename Owner>
class StoreCallback final : public store_api::CCallbackBase {
public:
    using Handler = void (Owner::*)(T* data);
    StoreCallback(Owner* owner, Handler handler) : owner_(owner), handler_(handler) { callbackId = T::kId; }
    ~StoreCallback() override { Unregister(); }
    StoreCallback(const StoreCallback&) = delete;
    StoreCallback& operator=(const StoreCallback&) = delete;

    void Register() {
        if (flags & kRegistered) return;
        Steam_RegisterCallback(this, T::kId);
        flags |= kRegistered;
    }
    void Unregister() {
        if (!(flags & kRegistered)) return;
        Steam_UnregisterCallback(this);
        flags &= static_cast<uint8_t>(~kRegistered);
    }

    void Run(void* param) override { (owner_->*handler_)(static_cast<T*>(param)); }
    void Run(void* param, bool, store_api::SteamAPICall_t) override { Run(param); }
    int32_t GetCallbackSizeBytes() override { return static_cast<int32_t>(sizeof(T)); }

private:
    Owner* owner_;
    Handler handler_;
};

// A call result: bound to one asynchronous call; the client delivers the
// structure T once (and forgets the binding), then OnResult runs. A delivery
// for another call than the bound one is ignored. A zero call binds nothing.
template <typename T>
class StoreCallResult : public store_api::CCallbackBase {
public:
    StoreCallResult() { callbackId = T::kId; }
    ~StoreCallResult() override { Release(); }
    StoreCallResult(const StoreCallResult&) = delete;
    StoreCallResult& operator=(const StoreCallResult&) = delete;

    // Binds the call, releasing a still pending earlier one first.
    void Bind(store_api::SteamAPICall_t call) {
        Release();
        call_ = call;
        if (call == 0) return;
        Steam_RegisterCallResult(this, call);
        flags |= kRegistered;
    }
    void Release() {
        if (call_ != 0 && (flags & kRegistered)) Steam_UnregisterCallResult(this, call_);
        flags &= static_cast<uint8_t>(~kRegistered);
        call_ = 0;
    }
    bool Pending() const { return call_ != 0; }

    void Run(void* param) override { Run(param, false, call_); }
    void Run(void* param, bool ioFailure, store_api::SteamAPICall_t call) override {
        if (call_ == 0 || call != call_) return;
        call_ = 0;
        flags &= static_cast<uint8_t>(~kRegistered);
        OnResult(static_cast<T*>(param), ioFailure);
    }
    int32_t GetCallbackSizeBytes() override { return static_cast<int32_t>(sizeof(T)); }

protected:
    // May delete the object.
    virtual void OnResult(T* result, bool ioFailure) = 0;

private:
    store_api::SteamAPICall_t call_ = 0;
};

// A call result made for one request: the layer keeps track of it until its
// result has run (it then deletes itself) or the layer ends.
template <typename T>
class StoreRequest : public StoreCallResult<T> {
public:
    StoreRequest() { Steam_TrackHandler(this); }
    ~StoreRequest() override { Steam_ForgetHandler(this); }
};
