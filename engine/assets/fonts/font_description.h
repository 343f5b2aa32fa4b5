// A font described by name, size and style, apart from how it is drawn.
#pragma once

#include <cstdint>

// The abstract font interface has a getter and a setter for each property. Assign copies every
// property from another implementation through those getters.
class IDVFont {
public:
    virtual ~IDVFont() = default;
    virtual int32_t GetTag() const = 0;
    virtual void SetTag(int32_t tag) = 0;
    virtual const char* GetName() const = 0;
    virtual void SetName(const char* name) = 0;
    virtual float GetSize() const = 0;
    virtual void SetSize(float size) = 0;
    virtual void SetStyle(int32_t style) = 0;
    virtual int32_t GetStyle() const = 0;
    virtual void Assign(const IDVFont* other) = 0;
    virtual void* GetHandle() const = 0;
};

// Style bits: 1 bold, 2 italic.
class TFont final : public IDVFont {
public:
    TFont() = default;
    ~TFont() override;
    // Copying is deleted because name_ is an owned heap string, and a member-wise copy would free
    // it twice.
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;

    int32_t GetTag() const override { return tag_; }
    void SetTag(int32_t tag) override;
    const char* GetName() const override { return name_; }
    void SetName(const char* name) override;
    float GetSize() const override { return size_; }
    void SetSize(float size) override;
    void SetStyle(int32_t style) override;
    int32_t GetStyle() const override { return style_; }
    void Assign(const IDVFont* other) override;
    void* GetHandle() const override { return handle_; }

private:
    // Every setter calls this after storing its value. The body is empty, so the call has no
    // effect.
    void Changed() {}

    int32_t tag_ = 0;
    // A heap copy made by SetName and freed by the destructor; it is null until a name is set.
    char* name_ = nullptr;
    float size_ = 0.0f;
    int32_t style_ = 0;
    void* handle_ = nullptr;
};
