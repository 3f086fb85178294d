{
 "metadata": {
  "version": 4.5,
  "type": "Object",
  "generator": "test"
 },
 "geometries": [
  {
   "uuid": "1",
   "type": "BufferGeometry",
   "name": "",
   "data": {
    "attributes": {
     "position": {
      "itemSize": 3,
      "type": "Float32Array",
      "normalized": false,
      "byteOffset": 0,
      "count": 2
     }
    },
    "index": {
     "type": "Uint32Array",
     "byteOffset": 24,
     "count": 2
    }
   },
   "userData": {
    "kind": 1,
    "box": [
     0,
     0,
     0,
     1,
     0,
     0
    ]
   }
  }
 ],
 "materials": [],
 "object": {
  "uuid": "10",
  "type": "Object3D",
  "name": "Part",
  "matrix": [
   1,
   0,
   0,
   0,
   0,
   1,
   0,
   0,
   0,
   0,
   1,
   0,
   0,
   0,
   0,
   1
  ],
  "visible": true,
  "children": [
   {
    "uuid": "11",
    "type": "LineSegments",
    "name": "",
    "matrix": [
     1,
     0,
     0,
     0,
     0,
     1,
     0,
     0,
     0,
     0,
     1,
     0,
     0,
     0,
     0,
     1
    ],
    "visible": true,
    "geometry": "1"
   }
  ]
 },
 "buffer": {
  "uri": "geom.bin",
  "byteLength": 24
 }
}
