{
	"metadata": {
		"version": 4.5,
		"type": "Object",
		"generator": "JVR Larkspur Generator"
	},
	"geometries": [
		{
			"uuid": "1000",
			"type": "BufferGeometry",
			"name": "",
			"data": {
				"attributes": {
					"position": {
						"itemSize": 3,
						"type": "Float32Array",
						"normalized": false,
						"byteOffset": 0,
						"count": 96
					}
				},
				"index": {
					"type": "Uint32Array",
					"byteOffset": 1152,
					"count": 130
				}
			},
			"userData": {
				"kind": 1,
				"box": [
					-0.000626099,
					-0.000626099,
					0,
					0.040626097,
					0.0206261,
					0
				]
			}
		},
		{
			"uuid": "1001",
			"type": "BufferGeometry",
			"name": "",
			"data": {
				"attributes": {
					"position": {
						"itemSize": 3,
						"type": "Float32Array",
						"normalized": false,
						"byteOffset": 1672,
						"count": 366
					}
				},
				"index": {
					"type": "Uint32Array",
					"byteOffset": 6064,
					"count": 684
				}
			},
			"userData": {
				"kind": 1,
				"box": [
					-0.00014310835,
					-0.00014310835,
					0,
					0.04014311,
					0.020143108,
					0
				]
			}
		},
		{
			"uuid": "1002",
			"type": "BufferGeometry",
			"name": "",
			"data": {
				"attributes": {
					"position": {
						"itemSize": 3,
						"type": "Float32Array",
						"normalized": false,
						"byteOffset": 8800,
						"count": 0
					}
				}
			},
			"userData": {
				"kind": 1,
				"box": null
			}
		},
		{
			"uuid": "1003",
			"type": "BufferGeometry",
			"name": "",
			"data": {
				"attributes": {
					"position": {
						"itemSize": 3,
						"type": "Float32Array",
						"normalized": false,
						"byteOffset": 8800,
						"count": 171
					}
				},
				"index": {
					"type": "Uint32Array",
					"byteOffset": 10852,
					"count": 232
				}
			},
			"userData": {
				"kind": 1,
				"box": [
					-0.050143108,
					-0.00014310835,
					0,
					0.050143108,
					0.00014310835,
					0.0021466252
				]
			}
		},
		{
			"uuid": "1004",
			"type": "BufferGeometry",
			"name": "",
			"data": {
				"attributes": {
					"position": {
						"itemSize": 3,
						"type": "Float32Array",
						"normalized": false,
						"byteOffset": 11780,
						"count": 169
					}
				},
				"index": {
					"type": "Uint32Array",
					"byteOffset": 13808,
					"count": 230
				}
			},
			"userData": {
				"kind": 1,
				"box": [
					-0.00014310835,
					-0.050143108,
					0,
					0.00014310835,
					0.050143108,
					0
				]
			}
		}
	],
	"materials": [
		{
			"uuid": "1005",
			"type": "MeshStandardMaterial",
			"color": 8039047,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "8039047",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "1006",
			"type": "MeshStandardMaterial",
			"color": 9659471,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "9659471",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "1007",
			"type": "MeshStandardMaterial",
			"color": 2721833,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "2721833",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "1008",
			"type": "MeshStandardMaterial",
			"color": 8759429,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "8759429",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "1009",
			"type": "MeshStandardMaterial",
			"color": 13369344,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "13369344",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "1010",
			"type": "MeshStandardMaterial",
			"color": 8487271,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "8487271",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "1011",
			"type": "MeshStandardMaterial",
			"color": 11503752,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "11503752",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "1012",
			"type": "MeshStandardMaterial",
			"color": 8598164,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "8598164",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "1013",
			"type": "MeshStandardMaterial",
			"color": 6579300,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "6579300",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "1014",
			"type": "MeshStandardMaterial",
			"color": 12632256,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "12632256",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "1015",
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
		},
		{
			"uuid": "1016",
			"type": "LineBasicMaterial",
			"color": 8355711,
			"opacity": 1,
			"transparent": false,
			"linewidth": 1,
			"userData": {
				"texts": {
					"color": "8355711",
					"opacity": "1",
					"lineWidth": "1"
				},
				"flag": true
			}
		},
		{
			"uuid": "1017",
			"type": "LineBasicMaterial",
			"color": 200,
			"opacity": 1,
			"transparent": false,
			"linewidth": 1,
			"userData": {
				"texts": {
					"color": "200",
					"opacity": "1",
					"lineWidth": "1"
				},
				"flag": true
			}
		},
		{
			"uuid": "1018",
			"type": "LineBasicMaterial",
			"color": 32768,
			"opacity": 1,
			"transparent": false,
			"linewidth": 1,
			"userData": {
				"texts": {
					"color": "32768",
					"opacity": "1",
					"lineWidth": "1"
				},
				"flag": true
			}
		},
		{
			"uuid": "1019",
			"type": "LineBasicMaterial",
			"color": 0,
			"opacity": 1,
			"transparent": false,
			"linewidth": 1,
			"userData": {
				"texts": {
					"color": "0",
					"opacity": "1",
					"lineWidth": "1"
				},
				"flag": true
			}
		},
		{
			"uuid": "1020",
			"type": "LineBasicMaterial",
			"color": 16743680,
			"opacity": 1,
			"transparent": false,
			"linewidth": 1,
			"userData": {
				"texts": {
					"color": "16743680",
					"opacity": "1",
					"lineWidth": "1"
				},
				"flag": true
			}
		},
		{
			"uuid": "1021",
			"type": "MeshStandardMaterial",
			"color": 32768,
			"opacity": 0.1,
			"transparent": true,
			"userData": {
				"texts": {
					"color": "32768",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "0.1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "1022",
			"type": "MeshStandardMaterial",
			"color": 128,
			"opacity": 0.1,
			"transparent": true,
			"userData": {
				"texts": {
					"color": "128",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "0.1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "1023",
			"type": "MeshStandardMaterial",
			"color": 8388608,
			"opacity": 0.1,
			"transparent": true,
			"userData": {
				"texts": {
					"color": "8388608",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "0.1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "1024",
			"type": "MeshStandardMaterial",
			"color": 32768,
			"opacity": 0.1,
			"transparent": true,
			"userData": {
				"texts": {
					"color": "32768",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "0.1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "1025",
			"type": "MeshStandardMaterial",
			"color": 16711680,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "16711680",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "1026",
			"type": "LineBasicMaterial",
			"color": 16711680,
			"opacity": 1,
			"transparent": false,
			"linewidth": 1,
			"userData": {
				"texts": {
					"color": "16711680",
					"opacity": "1",
					"lineWidth": "1"
				},
				"flag": true
			}
		},
		{
			"uuid": "1027",
			"type": "MeshStandardMaterial",
			"color": 65280,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "65280",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "1028",
			"type": "LineBasicMaterial",
			"color": 65344,
			"opacity": 1,
			"transparent": false,
			"linewidth": 1,
			"userData": {
				"texts": {
					"color": "65344",
					"opacity": "1",
					"lineWidth": "1"
				},
				"flag": true
			}
		},
		{
			"uuid": "1029",
			"type": "MeshStandardMaterial",
			"color": 255,
			"opacity": 1,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "255",
					"ambient": "12632256",
					"specular": "12632256",
					"standardA": "0.6",
					"shininess": "20",
					"opacity": "1",
					"standardB": "0.5",
					"standardC": "0.5"
				},
				"flag": true
			}
		},
		{
			"uuid": "1030",
			"type": "LineBasicMaterial",
			"color": 41704,
			"opacity": 1,
			"transparent": false,
			"linewidth": 1,
			"userData": {
				"texts": {
					"color": "41704",
					"opacity": "1",
					"lineWidth": "1"
				},
				"flag": true
			}
		}
	],
	"object": {
		"uuid": "1031",
		"type": "Object3D",
		"name": "零件 (PK-Local + DCM-Local, mm)",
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
				"uuid": "1032",
				"type": "Object3D",
				"name": "设计体",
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
					"type": "Bodies",
					"objectId": "o_2",
					"matrixGiven": false,
					"suppressed": false,
					"pmiIds": []
				}
			},
			{
				"uuid": "1033",
				"type": "Object3D",
				"name": "草图绘制",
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
					"type": "Sketches",
					"objectId": "o_3",
					"matrixGiven": false,
					"suppressed": false,
					"pmiIds": []
				},
				"children": [
					{
						"uuid": "1034",
						"type": "Object3D",
						"name": "2d草图_1",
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
							"type": "Body",
							"objectId": "sketch2d_1",
							"matrixGiven": false,
							"suppressed": false,
							"pmiIds": [
								"1041"
							]
						},
						"children": [
							{
								"uuid": "1035",
								"type": "LineSegments",
								"name": "Sketch constraints Group",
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
								"geometry": "1000",
								"material": "1020",
								"userData": {
									"type": "LinePieces",
									"objectId": "ee_1",
									"matrixGiven": false,
									"suppressed": false,
									"pmiIds": []
								}
							},
							{
								"uuid": "1036",
								"type": "LineSegments",
								"name": "Sketch curves Group",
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
								"geometry": "1001",
								"material": "1017",
								"userData": {
									"type": "LinePieces",
									"objectId": "ee_2",
									"matrixGiven": false,
									"suppressed": false,
									"pmiIds": []
								}
							},
							{
								"uuid": "1037",
								"type": "LineSegments",
								"name": "Fixed sketch curves Group",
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
								"geometry": "1002",
								"material": "1019",
								"userData": {
									"type": "LinePieces",
									"objectId": "ee_3",
									"matrixGiven": false,
									"suppressed": false,
									"pmiIds": []
								}
							},
							{
								"uuid": "1038",
								"type": "LineSegments",
								"name": "X axisGroup",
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
								"geometry": "1003",
								"material": "1026",
								"userData": {
									"type": "LinePieces",
									"objectId": "ee_4",
									"matrixGiven": false,
									"suppressed": false,
									"pmiIds": []
								}
							},
							{
								"uuid": "1039",
								"type": "LineSegments",
								"name": "Y axis Group",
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
								"geometry": "1004",
								"material": "1028",
								"userData": {
									"type": "LinePieces",
									"objectId": "ee_5",
									"matrixGiven": false,
									"suppressed": false,
									"pmiIds": []
								}
							}
						]
					}
				]
			}
		]
	},
	"sceneBox": null,
	"pmi": {
		"uuid": "1040",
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
				"uuid": "1041",
				"type": "Object3D",
				"name": "PMI_dimensions",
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
					"type": "Object3D",
					"objectId": "_0",
					"matrixGiven": false,
					"suppressed": false,
					"pmiIds": []
				},
				"children": [
					{
						"uuid": "1042",
						"type": "Object3D",
						"name": "dimension",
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
							0.01849736228,
							0.0001788854297,
							0,
							1
						],
						"visible": true,
						"userData": {
							"type": "Mesh",
							"objectId": "_0",
							"matrixGiven": true,
							"suppressed": false,
							"pmiIds": [],
							"geometry": "1043",
							"material": "1044"
						}
					},
					{
						"uuid": "1045",
						"type": "Object3D",
						"name": "dimension",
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
							0.03813959141,
							0.009642229115,
							0,
							1
						],
						"visible": true,
						"userData": {
							"type": "Mesh",
							"objectId": "_0",
							"matrixGiven": true,
							"suppressed": false,
							"pmiIds": [],
							"geometry": "1046",
							"material": "1044"
						}
					},
					{
						"uuid": "1047",
						"type": "Object3D",
						"name": "dimension",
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
							0.02066242579,
							0.01089222912,
							0,
							1
						],
						"visible": true,
						"userData": {
							"type": "Mesh",
							"objectId": "_0",
							"matrixGiven": true,
							"suppressed": false,
							"pmiIds": [],
							"geometry": "1048",
							"material": "1044"
						}
					}
				]
			}
		]
	},
	"textGeometries": [
		{
			"uuid": "1043",
			"type": "TextGeometry",
			"name": "",
			"data": {
				"attributes": {
					"position": {
						"itemSize": 3,
						"type": "Float32Array",
						"normalized": false,
						"byteOffset": 14728,
						"count": 1
					}
				},
				"index": {
					"type": "Uint32Array",
					"byteOffset": 14740,
					"count": 1
				}
			},
			"userData": {
				"kind": 0,
				"box": null,
				"text": "\\u0034\\u0030\\u002E\\u0030\\u0030\\u006D\\u006D",
				"font": "1049",
				"cjk": false
			}
		},
		{
			"uuid": "1046",
			"type": "TextGeometry",
			"name": "",
			"data": {
				"attributes": {
					"position": {
						"itemSize": 3,
						"type": "Float32Array",
						"normalized": false,
						"byteOffset": 14744,
						"count": 1
					}
				},
				"index": {
					"type": "Uint32Array",
					"byteOffset": 14756,
					"count": 1
				}
			},
			"userData": {
				"kind": 0,
				"box": null,
				"text": "\\u0032\\u0030\\u002E\\u0030\\u0030\\u006D\\u006D",
				"font": "1049",
				"cjk": false
			}
		},
		{
			"uuid": "1048",
			"type": "TextGeometry",
			"name": "",
			"data": {
				"attributes": {
					"position": {
						"itemSize": 3,
						"type": "Float32Array",
						"normalized": false,
						"byteOffset": 14760,
						"count": 1
					}
				},
				"index": {
					"type": "Uint32Array",
					"byteOffset": 14772,
					"count": 1
				}
			},
			"userData": {
				"kind": 0,
				"box": null,
				"text": "\\u0052\\u0035\\u002E\\u0030\\u0030\\u006D\\u006D",
				"font": "1049",
				"cjk": false
			}
		}
	],
	"pmiMaterials": [
		{
			"uuid": "1044",
			"type": "MeshBasicMaterial",
			"color": 16743680,
			"transparent": false,
			"userData": {
				"texts": {
					"color": "16743680"
				},
				"flag": true
			}
		}
	],
	"fonts": [
		{
			"uuid": "1049",
			"file": "msyh.ttf",
			"size": 0.00071554177,
			"scale": 1,
			"style": "normal",
			"weight": "normal"
		}
	],
	"brepBodies": [
		{
			"node": "1034",
			"faceGroups": [],
			"edgeGroups": [
				{
					"geometry": "1000",
					"edges": [
						{
							"id": 1,
							"first": 0,
							"last": 7,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": 2,
							"first": 8,
							"last": 15,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": 3,
							"first": 16,
							"last": 23,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": 4,
							"first": 24,
							"last": 31,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": 5,
							"first": 32,
							"last": 33,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": 6,
							"first": 34,
							"last": 35,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": 7,
							"first": 36,
							"last": 37,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": 8,
							"first": 38,
							"last": 39,
							"name": "",
							"value": 0,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": 9,
							"first": 40,
							"last": 49,
							"name": "41",
							"value": 40,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": 10,
							"first": 50,
							"last": 59,
							"name": "42",
							"value": 20,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": 11,
							"first": 60,
							"last": 64,
							"name": "43",
							"value": 5,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						}
					]
				},
				{
					"geometry": "1001",
					"edges": [
						{
							"id": 12,
							"first": 0,
							"last": 31,
							"name": "",
							"value": -1,
							"descriptor": {
								"kind": 1,
								"values": [
									0.00014310835,
									0,
									0,
									0,
									0,
									0,
									1
								]
							}
						},
						{
							"id": 13,
							"first": 32,
							"last": 47,
							"name": "",
							"value": -1,
							"descriptor": {
								"kind": 1,
								"values": [
									0.00014310835,
									0.02,
									0,
									0,
									0,
									0,
									1
								]
							}
						},
						{
							"id": 14,
							"first": 48,
							"last": 63,
							"name": "",
							"value": -1,
							"descriptor": {
								"kind": 1,
								"values": [
									0.00014310835,
									0.04,
									0,
									0,
									0,
									0,
									1
								]
							}
						},
						{
							"id": 15,
							"first": 64,
							"last": 64,
							"name": "",
							"value": -1,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": 16,
							"first": 65,
							"last": 96,
							"name": "",
							"value": -1,
							"descriptor": {
								"kind": 1,
								"values": [
									0.00014310835,
									0.04,
									0,
									0,
									0,
									0,
									1
								]
							}
						},
						{
							"id": 17,
							"first": 97,
							"last": 112,
							"name": "",
							"value": -1,
							"descriptor": {
								"kind": 1,
								"values": [
									0.00014310835,
									0.04,
									0.01,
									0,
									0,
									0,
									1
								]
							}
						},
						{
							"id": 18,
							"first": 113,
							"last": 128,
							"name": "",
							"value": -1,
							"descriptor": {
								"kind": 1,
								"values": [
									0.00014310835,
									0.04,
									0.02,
									0,
									0,
									0,
									1
								]
							}
						},
						{
							"id": 19,
							"first": 129,
							"last": 129,
							"name": "",
							"value": -1,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": 20,
							"first": 130,
							"last": 161,
							"name": "",
							"value": -1,
							"descriptor": {
								"kind": 1,
								"values": [
									0.00014310835,
									0.04,
									0.02,
									0,
									0,
									0,
									1
								]
							}
						},
						{
							"id": 21,
							"first": 162,
							"last": 177,
							"name": "",
							"value": -1,
							"descriptor": {
								"kind": 1,
								"values": [
									0.00014310835,
									0.02,
									0.02,
									0,
									0,
									0,
									1
								]
							}
						},
						{
							"id": 22,
							"first": 178,
							"last": 193,
							"name": "",
							"value": -1,
							"descriptor": {
								"kind": 1,
								"values": [
									0.00014310835,
									0,
									0.02,
									0,
									0,
									0,
									1
								]
							}
						},
						{
							"id": 23,
							"first": 194,
							"last": 194,
							"name": "",
							"value": -1,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": 24,
							"first": 195,
							"last": 226,
							"name": "",
							"value": -1,
							"descriptor": {
								"kind": 1,
								"values": [
									0.00014310835,
									0,
									0.02,
									0,
									0,
									0,
									1
								]
							}
						},
						{
							"id": 25,
							"first": 227,
							"last": 242,
							"name": "",
							"value": -1,
							"descriptor": {
								"kind": 1,
								"values": [
									0.00014310835,
									0,
									0.01,
									0,
									0,
									0,
									1
								]
							}
						},
						{
							"id": 26,
							"first": 243,
							"last": 258,
							"name": "",
							"value": -1,
							"descriptor": {
								"kind": 1,
								"values": [
									0.00014310835,
									0,
									0,
									0,
									0,
									0,
									1
								]
							}
						},
						{
							"id": 27,
							"first": 259,
							"last": 259,
							"name": "",
							"value": -1,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						},
						{
							"id": 28,
							"first": 260,
							"last": 277,
							"name": "",
							"value": -1,
							"descriptor": {
								"kind": 1,
								"values": [
									0.00014310835,
									0.02,
									0.01,
									0,
									0,
									0,
									1
								]
							}
						},
						{
							"id": 29,
							"first": 278,
							"last": 341,
							"name": "",
							"value": -1,
							"descriptor": {
								"kind": 1,
								"values": [
									0.005,
									0.02,
									0.01,
									0,
									0,
									0,
									1
								]
							}
						}
					]
				},
				{
					"geometry": "1002",
					"edges": []
				},
				{
					"geometry": "1003",
					"edges": [
						{
							"id": 30,
							"first": 0,
							"last": 31,
							"name": "",
							"value": -1,
							"descriptor": {
								"kind": 1,
								"values": [
									0.00014310835,
									-0.05,
									0,
									0,
									0,
									0,
									1
								]
							}
						},
						{
							"id": 31,
							"first": 32,
							"last": 47,
							"name": "",
							"value": -1,
							"descriptor": {
								"kind": 1,
								"values": [
									0.00014310835,
									0,
									0,
									0,
									0,
									0,
									1
								]
							}
						},
						{
							"id": 32,
							"first": 48,
							"last": 63,
							"name": "",
							"value": -1,
							"descriptor": {
								"kind": 1,
								"values": [
									0.00014310835,
									0.05,
									0,
									0,
									0,
									0,
									1
								]
							}
						},
						{
							"id": 33,
							"first": 64,
							"last": 115,
							"name": "",
							"value": -1,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						}
					]
				},
				{
					"geometry": "1004",
					"edges": [
						{
							"id": 34,
							"first": 0,
							"last": 31,
							"name": "",
							"value": -1,
							"descriptor": {
								"kind": 1,
								"values": [
									0.00014310835,
									0,
									-0.05,
									0,
									0,
									0,
									1
								]
							}
						},
						{
							"id": 35,
							"first": 32,
							"last": 47,
							"name": "",
							"value": -1,
							"descriptor": {
								"kind": 1,
								"values": [
									0.00014310835,
									0,
									0,
									0,
									0,
									0,
									1
								]
							}
						},
						{
							"id": 36,
							"first": 48,
							"last": 63,
							"name": "",
							"value": -1,
							"descriptor": {
								"kind": 1,
								"values": [
									0.00014310835,
									0,
									0.05,
									0,
									0,
									0,
									1
								]
							}
						},
						{
							"id": 37,
							"first": 64,
							"last": 114,
							"name": "",
							"value": -1,
							"descriptor": {
								"kind": 0,
								"values": []
							}
						}
					]
				}
			]
		}
	],
	"buffer": {
		"uri": "geom.bin",
		"byteLength": 14776
	}
}
