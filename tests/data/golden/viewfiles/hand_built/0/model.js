{
	"metadata": {
		"version": 4.5,
		"type": "Object",
		"generator": "JVR Larkspur Generator"
	},
	"geometries": [
		{
			"uuid": "200",
			"type": "BufferGeometry",
			"name": "",
			"data": {
				"attributes": {
					"position": {
						"itemSize": 3,
						"type": "Float32Array",
						"normalized": false,
						"byteOffset": 0,
						"count": 4
					},
					"normal": {
						"itemSize": 3,
						"type": "Float32Array",
						"normalized": false,
						"byteOffset": 48,
						"count": 4
					},
					"uv": {
						"itemSize": 2,
						"type": "Float32Array",
						"normalized": false,
						"byteOffset": 96,
						"count": 4
					}
				},
				"index": {
					"type": "Uint32Array",
					"byteOffset": 128,
					"count": 6
				}
			},
			"userData": {
				"kind": 0,
				"box": [
					0,
					0,
					0,
					1,
					2,
					0
				]
			}
		},
		{
			"uuid": "201",
			"type": "BufferGeometry",
			"name": "",
			"data": {
				"attributes": {
					"position": {
						"itemSize": 3,
						"type": "Float32Array",
						"normalized": false,
						"byteOffset": 152,
						"count": 2
					}
				},
				"index": {
					"type": "Uint32Array",
					"byteOffset": 176,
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
	"materials": [
		{
			"uuid": "300",
			"type": "MeshStandardMaterial",
			"color": 8039047,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "8039047",
					"ambient": "12632256",
					"standardA": "0.6",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "301",
			"type": "LineBasicMaterial",
			"color": 3355443,
			"opacity": 1,
			"transparent": false,
			"linewidth": 1,
			"userData": {
				"texts": {
					"color": "3355443",
					"opacity": "1",
					"lineWidth": "1"
				},
				"flag": true
			}
		}
	],
	"object": {
		"uuid": "100",
		"type": "Object3D",
		"name": "Hand (OCC, mm)",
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
		"userData": {
			"type": "Part",
			"objectId": "o_1",
			"matrixGiven": false,
			"suppressed": false,
			"pmiIds": []
		},
		"children": [
			{
				"uuid": "101",
				"type": "Mesh",
				"name": "Face",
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
				"geometry": "200",
				"material": "300",
				"userData": {
					"type": "Mesh",
					"objectId": "fg_1",
					"matrixGiven": false,
					"suppressed": false,
					"pmiIds": []
				}
			},
			{
				"uuid": "102",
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
				"geometry": "201",
				"material": "301",
				"userData": {
					"type": "LinePieces",
					"objectId": "ee_1",
					"matrixGiven": false,
					"suppressed": false,
					"pmiIds": []
				}
			}
		]
	},
	"sceneBox": null,
	"pmi": {
		"uuid": "103",
		"type": "Object3D",
		"name": "PMI_Model1",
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
		"userData": {
			"type": "PMI",
			"objectId": "_0",
			"matrixGiven": false,
			"suppressed": false,
			"pmiIds": []
		},
		"children": [
			{
				"uuid": "104",
				"type": "Object3D",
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
					0.25,
					0,
					0,
					1
				],
				"visible": true,
				"userData": {
					"type": "PMI_dimensions",
					"objectId": "_0",
					"matrixGiven": true,
					"suppressed": false,
					"pmiIds": [],
					"geometry": "202",
					"material": "302"
				}
			}
		]
	},
	"textGeometries": [
		{
			"uuid": "202",
			"type": "TextGeometry",
			"name": "",
			"data": {
				"attributes": {
					"position": {
						"itemSize": 3,
						"type": "Float32Array",
						"normalized": false,
						"byteOffset": 184,
						"count": 1
					}
				}
			},
			"userData": {
				"kind": 0,
				"box": null,
				"text": "\\u0041\\u0032",
				"font": "400",
				"cjk": false
			}
		}
	],
	"pmiMaterials": [
		{
			"uuid": "302",
			"type": "MeshBasicMaterial",
			"color": 16743680,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "16743680",
					"opacity": "1"
				},
				"flag": true
			}
		}
	],
	"fonts": [
		{
			"uuid": "400",
			"file": "msyh.ttf",
			"size": 4.23,
			"scale": 1,
			"style": "normal",
			"weight": "normal"
		}
	],
	"brepBodies": [
		{
			"node": "101",
			"faceGroups": [
				{
					"geometry": "200",
					"faces": [
						{
							"id": -7,
							"first": 0,
							"last": 1,
							"name": "Face#1",
							"value": 0,
							"descriptor": {
								"kind": 1,
								"values": [
									0,
									0,
									0,
									0,
									0,
									1
								]
							}
						}
					]
				}
			],
			"edgeGroups": [
				{
					"geometry": "201",
					"edges": [
						{
							"id": -9,
							"first": 0,
							"last": 0,
							"name": "Edge#1",
							"value": 1.5,
							"descriptor": {
								"kind": 2,
								"values": [
									0,
									0,
									0,
									1,
									0,
									0
								]
							}
						}
					]
				}
			]
		}
	],
	"buffer": {
		"uri": "geom.bin",
		"byteLength": 196
	}
}
