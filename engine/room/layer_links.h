// The list and pool primitives the layer files share: linking elements in
// and out of a layer's list and handing layers and elements back to their
// pools.
#pragma once

struct CLayer;
struct CLayerElement;

// A layer from the pool with its pool defaults.
CLayer* ThePoolLayer();
// Takes the element out of the layer's list (the count drops).
void Layer_Unlink(CLayer* layer, CLayerElement* element);
// Links the element into the layer before `before` (null: at the end).
void Layer_Link(CLayer* layer, CLayerElement* element, CLayerElement* before);
void Layer_MoveToEnd(CLayer* layer, CLayerElement* element);
// Resets an element that is on no list and pushes it onto its pool.
void Layer_ReturnElement(CLayerElement* element);
